/*
 * Draws a turntable with the old fixed-function OpenGL calls and turns touches into record or arm
 * movement. sceneLoad fetches the textures for the vinyl or the digital look, and sceneRender asks
 * the physics object for the current angles and draws from the disc up to the arm and pin. A touch
 * on the arm moves a local position that reaches the physics only on release; a touch elsewhere
 * sends angle steps as the finger moves. The digital look replaces the arm with two coloured fans,
 * whose arrays are shared by all deck views and refilled before each draw.
 */
#include "screens/deck/DeckView.h"

#include "model/physics/DeckPhisic.h"
#include "model/physics/DeckPhisicDelegate.h"
#include "model/songs/DJSongCue.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/deck/GLViewForDeckPhisics.h"
#include "widgets/gl/UXGLView.h"
#include "widgets/images/UXImageExtension.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float kCentre = 99.5f;
constexpr float kSide = 199;
constexpr double kPiApprox = 3.14159;

// The two fans' geometry, built on first use and shared by every deck view.
struct Fans {
    // Centre plus 361 rim points one degree apart, and centre plus 65 points 5.625 degrees apart
    // (64 * 5.625 = 360). In both, the last rim point repeats the first to close the circle.
    static constexpr int kProgress = 362, kMarker = 66;
    float progressVertices[kProgress * 2];
    float progressColours[kProgress * 4];
    float markerVertices[kMarker * 2];
    float markerColours[kMarker * 4];
    Fans() {
        progressVertices[0] = progressVertices[1] = 0;
        for (int i = 0; i < 361; ++i) {
            // The 90 degrees taken off put the first rim point at (0, -90) rather than on the x
            // axis.
            double a = (i - 90) * M_PI / 180;
            progressVertices[(i + 1) * 2] = float(90 * std::cos(a));
            progressVertices[(i + 1) * 2 + 1] = float(90 * std::sin(a));
        }
        for (int i = 0; i < kProgress; ++i) {
            float* c = progressColours + i * 4;
            c[0] = 1, c[1] = 0, c[2] = 0, c[3] = 1;
        }
        markerVertices[0] = markerVertices[1] = 0;
        for (int j = 0; j < 65; ++j) {
            double a = (j * 5.625 - 90) * M_PI / 180;
            markerVertices[(j + 1) * 2] = float(30 * std::cos(a));
            markerVertices[(j + 1) * 2 + 1] = float(30 * std::sin(a));
        }
        for (int i = 0; i < kMarker; ++i) {
            float* c = markerColours + i * 4;
            c[0] = 1, c[1] = 0, c[2] = 0, c[3] = 1;
        }
    }
};

Fans& fans() {
    static Fans f;
    return f;
}

std::shared_ptr<UXGLView> viewOf(DeckView const& d) { return d.uxglView(); }

}  // namespace

// Without a GL view, loaded_ keeps its value; after an unload that is false, and sceneRender draws
// nothing.
void DeckView::sceneLoad() {
    auto gl = viewOf(*this);
    if (!gl)
        return;
    if (hasDigitalAspect_) {
        textureDeckVinyl_ = gl->textureFromImageNamed("Com_DeckDigital_Holes");
        textureDeckBullets_ = gl->textureFromImageNamed("Com_DigitalDeckBullets");
        // No arm in the digital look. touchesBegan tests this texture, so the arm cannot be
        // grabbed there either.
        textureArm_.reset();
    } else {
        textureDeckVinyl_ = gl->textureFromImageNamed("Com_DeckVinyl");
        textureDeckBullets_ = gl->textureFromImageNamed("Com_VinylDeckBullets");
        textureArm_ = gl->textureFromImageNamed("Com_DeckArmRight");
    }
    char const* cues[4] = {"Com_RedDot", "Com_BlueDot", "Com_GreenDot", "Com_YellowDot"};
    for (std::size_t k = 0; k < 4; ++k)
        textureCues_[k] = gl->textureFromImageNamed(cues[k]);
    texturePin_ = gl->textureFromImageNamed("Com_VinylPin");
    loaded_ = true;
}

void DeckView::sceneUnload() {
    textureDeckVinyl_.reset();
    textureDeckBullets_.reset();
    textureArm_.reset();
    for (auto& t : textureCues_)
        t.reset();
    loaded_ = false;
}

void DeckView::setHasDigitalAspect(bool digital) {
    if (digital == hasDigitalAspect_)
        return;
    hasDigitalAspect_ = digital;
    sceneUnload();
    sceneLoad();
}

// glScissor works in pixels, so the area is scaled once here. An empty area turns clipping off in
// sceneRender.
void DeckView::setScissorArea(platform::ui::Rect area) {
    float s = UXGLView::deviceOrScreenScale();
    scissorArea_ = {area.x() * s, area.y() * s, area.width() * s, area.height() * s};
}

void DeckView::updateCueInfo(int index, DJSongCue const* cue) {
    if (index < 0 || index > 3)
        return;
    auto& info = cuesInfo_[static_cast<std::size_t>(index)];
    if (cue == nullptr) {
        // Only the flag is cleared; sceneRender skips the cue, so its old position and angle do no
        // harm.
        info.mReady = false;
        return;
    }
    info.mPosition = cue->position();
    info.mDegrees = cue->angle();
    info.mReady = cue->ready();
}

std::shared_ptr<UXGLTexture> DeckView::artworkTextureForImageFullMode(std::shared_ptr<Image> const& image, bool full) {
    if (!image)
        return nullptr;
    auto masked =
        UXImageExtension::applyMask(image, Image::named(full ? "Horiz_ArtworkFullMask" : "Horiz_ArtworkMask"));
    if (!masked)
        return nullptr;
    auto texture = std::make_shared<UXGLTexture>();
    if (!texture->loadFromImage(masked))
        return nullptr;
    return texture;
}

// Gives 0 straight up (dx 0, dy negative), 90 to the right, 180 down and 270 to the left.
double DeckView::degreesFromPoint(Point p) const {
    double dx = p.x - bounds().midX(), dy = p.y - bounds().midY();
    if (dx == 0 && dy == 0)
        return std::nan("");
    // atan of dy/0 is ±90, which the formula's two branches place right.
    double a = std::atan(dy / dx) * 180 / kPiApprox;
    return dx >= 0 ? 90 + a : 270 + a;
}

// Takes the short way round: from 350 to 10 is -340, which becomes 20. One correction is enough
// because both angles lie within one turn. A move of more than half a turn between two events
// would read as the opposite direction.
double DeckView::stepBetween(double from, double to) {
    double step = to - from;
    if (step > 180)
        step -= 360;
    if (step < -180)
        step += 360;
    return step;
}

// Keeps the remainder and its sign: 725.5 with modulo 12 gives 5.5, and -13 gives -1. The result
// looks like the full angle only if the drawn pattern repeats every modulo degrees.
double DeckView::strobeAngle(double degrees, int modulo) {
    // 64-bit: an unbounded angle in thousandths leaves 32 bits within hours.
    auto thousandths = static_cast<std::int64_t>(std::llround(degrees * 1000.0));
    return static_cast<double>(thousandths % (std::int64_t(modulo) * 1000)) / 1000.0;
}

// Alpha of degree k of the progress fan: 0.8 for degrees already played, a fraction for the
// current one, 0 beyond. At f = 90.5, degrees 0 to 89 get 0.8, degree 90 gets 0.4 and the rest 0.
float DeckView::fanAlpha(int k, double position) {
    double f = position * 360;
    // Written as a negation so that NaN also becomes 0 before the conversion to int.
    if (!(f >= 0))
        f = 0;
    if (f > 359)
        f = 359;
    int n = int(f);
    if (k < n)
        return 0.8f;
    if (k == n)
        return float((f - n) * 0.8);
    return 0;
}

// Red level of one marker point: 0 within 5 degrees of the record's angle, 1 beyond 7, and a ramp
// between. Since green and blue are 0, the record's angle shows as a dark notch in a red disc.
float DeckView::notchRed(double recordDegrees, double markerDegrees) {
    double whole = std::trunc(recordDegrees);
    double L = std::fmod(whole, 360.0) + (recordDegrees - whole);
    if (L < 0)
        L += 360;  // fmod keeps the sign; the notch wants 0..360
    double M = markerDegrees;
    double o = std::fabs(L - M);
    // A large gap means the two angles lie on either side of 0. With L = 1 and M = 354.375, M
    // counts as -5.625, so the gap is 6.625 and the result 0.8125.
    if (o > 330) {
        if (L < 30)
            o = std::fabs(L - (M - 360));
        else if (L > 330)
            o = std::fabs(L - 360 - M);
    }
    if (o < 5)
        return 0;
    if (o > 7)
        return 1;
    return float((o - 5) * 0.5);
}

void DeckView::renderDigitalFans(double trackPosition, double recordDegrees) {
    auto& f = fans();
    for (int k = 0; k < 360; ++k)
        f.progressColours[(k + 2) * 4 + 3] = fanAlpha(k, trackPosition);
    for (int j = 0; j < 64; ++j)
        f.markerColours[(j + 1) * 4] = notchRed(recordDegrees, j * 5.625);
    // Both entries are the same point on the rim; different colours would show a seam.
    f.markerColours[65 * 4] = f.markerColours[1 * 4];
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glVertexPointer(2, GL_FLOAT, 0, f.progressVertices);
    glColorPointer(4, GL_FLOAT, 0, f.progressColours);
    glDrawArrays(GL_TRIANGLE_FAN, 0, Fans::kProgress);
    glVertexPointer(2, GL_FLOAT, 0, f.markerVertices);
    glColorPointer(4, GL_FLOAT, 0, f.markerColours);
    glDrawArrays(GL_TRIANGLE_FAN, 0, Fans::kMarker);
    // Puts back the state that the textured drawing after this call relies on, including white,
    // since the current colour is undefined after drawing with a colour array.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void DeckView::sceneRender() {
    if (!loaded_)
        return;
    double absolute = 0, deck = 0, arm = 0, bullet = 0;
    if (deckPhisic_)
        deckPhisic_->absolutePositionDeckPositionArmPositionBulletCdPosition(&absolute, &deck, &arm, &bullet);
    // While the arm is dragged the physics does not know the new position yet, so the finger's
    // value is drawn.
    if (isMovingArm_)
        arm = armPositionWhileTouching_;
    double strobe = hasDigitalAspect_ ? strobeAngle(bullet, 10) : strobeAngle(deck, 12);
    float labelSize = fullArtwork_ ? 176 : 63;

    glPushMatrix();
    glTranslatef(kCentre, kCentre, 0);
    if (hasDigitalAspect_) {
        glPushMatrix();
        glTranslatef(0, -2, 0);
        renderDigitalFans(arm, absolute);
        glPopMatrix();
    }
    if (textureDeckVinyl_)
        textureDeckVinyl_->drawCenteredSquareSize(kSide);
    if (textureDeckBullets_) {
        glPushMatrix();
        glRotatef(float(strobe), 0, 0, 1);
        textureDeckBullets_->drawCenteredSquareSize(kSide);
        glPopMatrix();
    }
    glPushMatrix();
    glTranslatef(0, -2, 0);
    if (!hasDigitalAspect_) {
        // Reduced in double first: a float loses fractions of a degree once the angle has grown
        // large.
        glRotatef(float(std::fmod(absolute, 360.0)), 0, 0, 1);
        if (textureArtwork_)
            textureArtwork_->drawCenteredSquareSize(labelSize);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        auto const& cue = cuesInfo_[k];
        if (!cue.mReady || !textureCues_[k])
            continue;
        glPushMatrix();
        if (hasDigitalAspect_) {
            // Puts the dot on a ring of radius 84, starting where the progress fan starts:
            // position 0.25 gives 0 degrees, at (84, 0).
            glRotatef(cue.mPosition * 360 - 90, 0, 0, 1);
            glTranslatef(84, 0, 0);
        } else {
            // These dots sit inside the record's rotation and turn with it. Their radius shrinks
            // from 85 at position 0 to 33 at position 1, and the 20 degree term equals the arm's
            // swing over the same range.
            glRotatef(42 - cue.mDegrees + cue.mPosition * 20, 0, 0, 1);
            glTranslatef(85 - 52 * cue.mPosition, 0, 0);
        }
        textureCues_[k]->drawCenteredSquareSize(7);
        glPopMatrix();
    }
    glPopMatrix();

    // Clipping covers the arm only and is switched off again before the pin is drawn.
    bool clip = !scissorArea_.isEmpty();
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(scissorArea_.x()), GLint(scissorArea_.y()), GLsizei(scissorArea_.width()),
                  GLsizei(scissorArea_.height()));
    }
    if (!hasDigitalAspect_ && textureArm_) {
        // A drag can leave 0..1, so the drawn angle is held between -22 and -2 degrees.
        double p = arm < 0 ? 0 : (arm > 1 ? 1 : arm);
        glPushMatrix();
        if (isMovingArm_)
            glTranslatef(2, -2, 0);
        glTranslatef(108, -86, 0);
        glRotatef(float(p * 20 - 22), 0, 0, 1);
        // Moves the picture's point (99, 0) onto the origin of the rotation, which makes it the
        // pivot.
        glTranslatef(-99, 0, 0);
        if (isMovingArm_) {
            glScalef(1.02f, 1.02f, 1);
            glColor4f(0.8f, 0.8f, 0.8f, 1);
        }
        textureArm_->drawAtSized(0, 0, 99, 156);
        // Without this reset the grey of a dragged arm would tint what is drawn next.
        glColor4f(1, 1, 1, 1);
        glPopMatrix();
    }
    if (clip)
        glDisable(GL_SCISSOR_TEST);
    if (!hasDigitalAspect_ && texturePin_)
        texturePin_->drawCenteredSquareSize(14);
    glPopMatrix();
}

void DeckView::touchesBegan(Touches const& touches, Event const&) {
    isMovingArm_ = false;
    Point p = anyTouchPoint(touches);
    if (textureArm_ && platform::ui::Rect(100, 100, 100, 60).contains(p)) {
        isMovingArm_ = true;
        armTouchStartReference_ = deckPhisic_ ? deckPhisic_->getPosition() : 0;
        armTouchStartTouch_ = p;
        armPositionWhileTouching_ = armTouchStartReference_;
        if (deckPhisic_ && deckPhisic_->delegate())
            deckPhisic_->delegate()->deckArmUp(true);
        return;
    }
    double a = degreesFromPoint(p);
    // A touch on the exact centre has no angle, so the first step is then measured from 0.
    degreesOnTouch_ = std::isnan(a) ? 0 : a;
    if (deckPhisic_)
        deckPhisic_->touchBegin();
}

void DeckView::touchesMoved(Touches const& touches, Event const&) {
    Point p = anyTouchPoint(touches);
    if (isMovingArm_) {
        // Relative to where the drag began, so the arm does not jump under the finger: 50 units to
        // the left add 0.5 to the position.
        armPositionWhileTouching_ = armTouchStartReference_ + (armTouchStartTouch_.x - p.x) / 100.0;
        return;
    }
    double a = degreesFromPoint(p);
    if (std::isnan(a))
        return;  // the exact centre has no angle: no step
    // Steps are measured from the previous event, not from the start of the touch, which lets a
    // finger circle the record many times.
    if (deckPhisic_)
        deckPhisic_->touchMove(float(stepBetween(degreesOnTouch_, a)));
    degreesOnTouch_ = a;
}

void DeckView::touchesEnded(Touches const&, Event const&) {
    // Remembered before the flag is cleared, because the new position may be sent only when the
    // arm was held.
    bool wasArm = isMovingArm_;
    isMovingArm_ = false;
    if (!deckPhisic_)
        return;
    if (deckPhisic_->delegate())
        deckPhisic_->delegate()->deckArmUp(false);
    if (wasArm)
        deckPhisic_->setPositionAndNotify(float(armPositionWhileTouching_));
    deckPhisic_->touchEnd();
}

// Unlike touchesEnded, this drops a dragged arm's position, so the next render shows the arm where
// the physics has it.
void DeckView::touchesCancelled(Touches const&, Event const&) {
    isMovingArm_ = false;
    if (!deckPhisic_)
        return;
    if (deckPhisic_->delegate())
        deckPhisic_->delegate()->deckArmUp(false);
    deckPhisic_->touchEnd();
}

void registerDeckLayoutClasses() {
    platform::ui::LayoutRegistry::registerClass<DeckView>("DeckView");
    platform::ui::LayoutRegistry::registerClass<GLViewForDeckPhisics>("GLViewForDeckPhisics");
}
