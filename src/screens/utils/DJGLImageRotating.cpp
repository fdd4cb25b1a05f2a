/*
 * Draws the image turned about its centre, one angle step further on each render.
 */
#include "screens/utils/DJGLImageRotating.h"

#include "platform/gl/Context.h"

void DJGLImageRotating::sceneRender() {
    rotationPos_ += rotationSpeed_;
    float const cx = bounds().width() / 2, cy = bounds().height() / 2;
    glPushMatrix();
    // The transforms apply in reverse: centre to origin, turn, then back.
    glTranslatef(cx, cy, 0);
    glRotatef(rotationPos_, 0, 0, 1);
    glTranslatef(-cx, -cy, 0);
    glColor4f(1, 1, 1, 1);
    if (auto const& face = normalTexture())
        face->drawRect(bounds());
    glPopMatrix();
}
