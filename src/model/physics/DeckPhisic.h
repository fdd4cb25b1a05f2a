#pragma once
// The turntable of one deck, stepped once per display frame: a platter turned
// by a motor, the record on it that the finger holds and scratches, and the
// bullet that follows the finger. The record's speed becomes the playback
// speed ratio the deck model hands to the engine. Main thread only.

#include <array>
#include <memory>

#include "model/physics/DeckPhisicDelegate.h"
#include "model/physics/PhisicHandler.h"
#include "tessel/tk/Filters.h"

class DeckPhisic {
public:
    // One turn at 33 turns a minute, and the platter's nominal speed, in the
    // double arithmetic the step uses.
    static constexpr double kRoundDuration = 60.0 / 33.0;
    static constexpr double kNominalSpeed = 360.0 * (33.0 / 60.0);

    DeckPhisic();
    DeckPhisic(const DeckPhisic&) = delete;
    DeckPhisic& operator=(const DeckPhisic&) = delete;

    // One step to time t (seconds on the run loop's clock).
    void processWithTime(double t);
    void touchBegin();
    void touchMove(float degrees);
    void touchEnd();
    void setPlayOn(bool on);
    void setMotorOn(bool on);
    // The deck's pitch ratio.
    void setSpeed(float ratio) { deckSpeed_ = ratio; }
    void setPositionFromEngine(float position) { engineTrackPosition_ = position; }
    float getPosition() const { return static_cast<float>(engineTrackPosition_); }
    void setDegrees(float degrees) { diskPhisic_->setPosition(degrees); }
    float getDegrees() const { return static_cast<float>(diskPhisic_->position()); }
    // Reports a seek to the position, clamped to 0..1; stores nothing.
    void setPositionAndNotify(float position);
    // Record angle, platter angle, song position and bullet angle; null
    // pointers are skipped.
    void absolutePositionDeckPositionArmPositionBulletCdPosition(double* absolute, double* deck, double* arm,
                                                                 double* bullet) const;
    float getNumRounds() const;
    // False when the cue is unset (or not one of 0..3).
    bool readCueLongitudeDegrees(int index, float* longitude, float* degrees) const;
    void incrementRounds(int n);

    bool isTouching() const { return isTouching_; }
    void setIsTouching(bool v) { isTouching_ = v; }
    double touchReferenceStart() const { return touchReferenceStart_; }
    void setTouchReferenceStart(double v) { touchReferenceStart_ = v; }
    bool isGoingToTouch() const { return isGoingToTouch_; }
    void setIsGoingToTouch(bool v) { isGoingToTouch_ = v; }
    double deckSpeed() const { return deckSpeed_; }
    void setDeckSpeed(double v) { deckSpeed_ = v; }
    double animTimePrevious() const { return animTimePrevious_; }
    void setAnimTimePrevious(double v) { animTimePrevious_ = v; }
    double absolutePositionOnTouch() const { return absolutePositionOnTouch_; }
    void setAbsolutePositionOnTouch(double v) { absolutePositionOnTouch_ = v; }
    double absolutePositionOnTouchPrevious() const { return absolutePositionOnTouchPrevious_; }
    void setAbsolutePositionOnTouchPrevious(double v) { absolutePositionOnTouchPrevious_ = v; }
    bool motorOn() const { return motorOn_; }
    bool playOn() const { return playOn_; }
    bool stateGo() const { return stateGo_; }
    void setStateGo(bool v) { stateGo_ = v; }
    bool stateBreaking() const { return stateBreaking_; }
    void setStateBreaking(bool v) { stateBreaking_ = v; }
    bool statePullUp() const { return statePullUp_; }
    void setStatePullUp(bool v) { statePullUp_ = v; }
    const std::shared_ptr<PhisicHandler>& diskPhisic() const { return diskPhisic_; }
    void setDiskPhisic(std::shared_ptr<PhisicHandler> v) { diskPhisic_ = std::move(v); }
    const std::shared_ptr<PhisicHandler>& platePhisic() const { return platePhisic_; }
    void setPlatePhisic(std::shared_ptr<PhisicHandler> v) { platePhisic_ = std::move(v); }
    const std::shared_ptr<PhisicHandler>& motorPhisic() const { return motorPhisic_; }
    void setMotorPhisic(std::shared_ptr<PhisicHandler> v) { motorPhisic_ = std::move(v); }
    double engineTrackPosition() const { return engineTrackPosition_; }
    void setEngineTrackPosition(double v) { engineTrackPosition_ = v; }
    double durationSeconds() const { return durationSeconds_; }
    void setDurationSeconds(double v) { durationSeconds_ = v; }
    const std::shared_ptr<PhisicHandler>& bulletCdPhisic() const { return bulletCdPhisic_; }
    void setBulletCdPhisic(std::shared_ptr<PhisicHandler> v) { bulletCdPhisic_ = std::move(v); }
    // Not owned.
    DeckPhisicDelegate* delegate() const { return delegate_; }
    void setDelegate(DeckPhisicDelegate* delegate) { delegate_ = delegate; }
    double delegateInformedSpeed() const { return delegateInformedSpeed_; }
    void setDelegateInformedSpeed(double v) { delegateInformedSpeed_ = v; }
    float cuePosition(int index) const { return cuePositions_.at(static_cast<std::size_t>(index)); }
    void setCuePosition(int index, float v) { cuePositions_.at(static_cast<std::size_t>(index)) = v; }
    const Orbel::Tessel::TK::Filter::FilterOrder1& speedSmoother() const { return speedSmoother_; }

private:
    // The finger's smoothed speed in degrees per second, zero where the song
    // ends in the direction it pushes.
    double fingerSpeed(double dt);

    bool isTouching_ = false;
    double touchReferenceStart_ = 0.0;
    bool isGoingToTouch_ = false;
    double deckSpeed_ = 1.0;
    double animTimePrevious_ = 0.0;
    double absolutePositionOnTouch_ = 0.0;
    double absolutePositionOnTouchPrevious_ = 0.0;
    bool motorOn_ = false;
    bool playOn_ = false;
    bool stateGo_ = false;
    bool stateBreaking_ = false;
    bool statePullUp_ = false;
    std::shared_ptr<PhisicHandler> diskPhisic_;
    std::shared_ptr<PhisicHandler> platePhisic_;
    std::shared_ptr<PhisicHandler> motorPhisic_;
    double engineTrackPosition_ = 0.0;
    double durationSeconds_ = 0.0;
    std::shared_ptr<PhisicHandler> bulletCdPhisic_;
    DeckPhisicDelegate* delegate_ = nullptr;
    double delegateInformedSpeed_ = 0.0;
    std::array<float, 4> cuePositions_{-1.0f, -1.0f, -1.0f, -1.0f};
    Orbel::Tessel::TK::Filter::FilterOrder1 speedSmoother_;
};
