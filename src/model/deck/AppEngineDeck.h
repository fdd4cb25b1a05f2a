#pragma once
// The model of one turntable deck as the screens see it: deck A has index 0,
// deck B index 1. The mixer model makes both and hands each its engine deck
// and its turntable physics; the screens drive it and hear from it through
// AppEngineDeckDelegate. Main thread only.
//
// The implementation is split by concern:
//   AppEngineDeck.cpp           creation, wiring, the delegate
//   AppEngineDeckTransport.cpp  motor, friction, play state, touch, drift
//   AppEngineDeckLevels.cpp     volume, equaliser, headphone send, meter, mute
//   AppEngineDeckPitch.cpp      pitch, the pitch slider and its range
//   AppEngineDeckUpdates.cpp    the display-frame and 0.1 s ticks, analysis pause
//   AppEngineDeckSampleRecording.cpp  recording a sample at the deck's tempo

#include <cstdint>
#include <memory>

#include "audio/engine/DspEngineDeckDelegate.h"
#include "model/deck/AppEngineDeckDelegate.h"
#include "model/physics/DeckPhisicDelegate.h"
#include "platform/media/MediaItem.h"

class AppEngine;
class DeckPhisic;
class DspEngineDeck;
class StateChangeDelay;

namespace Orbel::Tessel::FX::Zenta::Engine {
class Deck;
}

class AppEngineDeck : public std::enable_shared_from_this<AppEngineDeck>,
                      public DeckPhisicDelegate,
                      public DspEngineDeckDelegate {
  struct Key {};

 public:
  using Selector = void (AppEngineDeckDelegate::*)(AppEngineDeck&);

  // A new deck, initialised: the touch debouncer calls back into it, so it
  // is always held by a shared pointer.
  static std::shared_ptr<AppEngineDeck> create();
  explicit AppEngineDeck(Key);
  ~AppEngineDeck() override;
  AppEngineDeck(const AppEngineDeck&) = delete;
  AppEngineDeck& operator=(const AppEngineDeck&) = delete;

  // --- Creation and wiring -------------------------------------------------
  // setIndex, setAppEngine, setDeckPhisic, becomes the physics' delegate,
  // then setupDefaults.
  void setupIndexEnginePhisic(int index, AppEngine* engine, std::shared_ptr<DeckPhisic> phisic);
  void setIndex(int index) { index_ = index; }
  int index() const { return index_; }
  // Binds this model to the engine deck of its index (set the index first);
  // none unbinds it, as the mixer model does before it lets the engine go.
  void setAppEngine(AppEngine* engine);
  AppEngine* appEngine() const { return appEngine_; }
  void setDeckPhisic(std::shared_ptr<DeckPhisic> phisic) { deckPhisic_ = std::move(phisic); }
  const std::shared_ptr<DeckPhisic>& deckPhisic() const { return deckPhisic_; }
  DspEngineDeck* engineDeck() const { return engineDeck_; }
  void setupDefaults();
  // The other deck of the mixer model.
  AppEngineDeck* otherDeck() const;
  // Not owned.
  AppEngineDeckDelegate* delegate() const { return delegate_; }
  void setDelegate(AppEngineDeckDelegate* delegate) { delegate_ = delegate; }
  void performDelegate(Selector selector);

  // --- Transport -------------------------------------------------------------
  void setFrictionOn(bool on);
  bool frictionOn() const { return frictionOn_; }
  void setMotorOn(bool on);
  bool motorOn() const { return motorOn_; }
  void playbackToOn();
  void playbackToOff();
  void setCanPlay(bool canPlay);
  bool canPlay() const { return canPlay_; }
  bool autoPlayAllowed() const { return autoPlayAllowed_; }
  void digitalDeckModeChanged();
  bool isTouchingDeck() const { return isTouchingDeck_; }
  void onDeckTouchDelayed();
  // Playing, loaded, and with a finished beat grid.
  bool conditionsForDrift() const;

  // From the turntable physics.
  void deckIsTouching(bool touching) override;
  void deckArmUp(bool up) override;
  void deckSpeedChanged(float ratio) override;
  void deckPositionChanged(float position) override;
  void deckWasStopped(DeckPhisic& sender) override;

  // --- Levels ----------------------------------------------------------------
  // 0..1 maps linearly to -12..+12 dB.
  void setVolume(float volume);
  float volume() const { return volume_; }
  float getVolumeDB() const;
  void setVolumeDB(float dB);
  // 0..1 maps to -40..+12 dB, 0.5 flat.
  void setEqLow(float v);
  void setEqMid(float v);
  void setEqHigh(float v);
  float eqLow() const { return eqLow_; }
  float eqMid() const { return eqMid_; }
  float eqHigh() const { return eqHigh_; }
  void setHeadphoneSend(int send);
  void incHeadphoneSend();
  int headphoneSend() const { return headphoneSend_; }
  void setMute(bool mute);
  // 0..1, the square root of the engine deck's meter.
  float outLevelMeter() const;

  // --- Pitch -----------------------------------------------------------------
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  // -1..1 across the shown range.
  void setPitchInRange(float v);
  float pitchInRange() const;
  void propagatePitchChange();
  void pitchRangeReset();
  void bpmRangeUpdated();
  float pitchRange() const { return pitchRange_; }
  void setPitchRange(float range) { pitchRange_ = range; }
  float pitchRangeMax() const { return pitchRangeMax_; }
  void setPitchRangeMax(float range) { pitchRangeMax_ = range; }
  // The song database's tempo of the item; 0 when none is known.
  float databaseBpmForMediaItem(const platform::media::MediaItemPtr& item) const;
  const platform::media::MediaItemPtr& mediaItem() const { return mediaItem_; }
  // The live-input tempo state changed.
  void validXSyncDetectedChanged();

  // --- Sample recording ------------------------------------------------------
  // Records the audio input into the pad (0..8) of the bank on the pads,
  // counted in at this deck's running tempo; while it runs the 0.1 s tick
  // reports each change of the metronome lamp.
  void startRecordingSampleForEntry(int pad);
  void stopRecordingSample();
  bool recordingSampleActive() const { return recordingSampleActive_; }
  // The nominal tempo: the detected tempo times the pitch ratio.
  float getRunningBPM() const;
  // --- End of sample recording -----------------------------------------------

  // --- Updates ---------------------------------------------------------------
  void displayLinkTime();
  void lowPriorityUiTime();
  void preanalisysPause(bool pause);

  float effectParameterX() const { return effectParameterX_; }
  float effectParameterY() const { return effectParameterY_; }
  int filterCurrentType() const { return filterCurrentType_; }
  float adjustFactor() const { return adjustFactor_; }

 private:
  void init();
  // The engine's voice of this deck; null while unbound.
  Orbel::Tessel::FX::Zenta::Engine::Deck* dspDeck() const;
  void updateDriftConditions();
  // Band 0 low, 1 mid, 2 high.
  void applyEqBand(int band, float v);

  // --- Sample recording ------------------------------------------------------
  // Step 2 of the 0.1 s tick.
  void reportRecordingMetronome();
  bool recordingSampleActive_ = false;
  bool recordingSampleBlinkState_ = false;
  // --- End of sample recording -----------------------------------------------

  int index_ = 0;
  AppEngine* appEngine_ = nullptr;
  AppEngineDeckDelegate* delegate_ = nullptr;
  std::shared_ptr<DeckPhisic> deckPhisic_;
  DspEngineDeck* engineDeck_ = nullptr;
  int filterCurrentType_ = -1;
  float effectParameterX_ = 0.0f;
  float effectParameterY_ = 0.0f;
  int headphoneSend_ = 0;
  float volume_ = 0.0f;
  float pitch_ = 0.0f;
  float eqLow_ = 0.0f;
  float eqMid_ = 0.0f;
  float eqHigh_ = 0.0f;
  bool canPlay_ = false;
  float pitchRange_ = 0.0f;
  float pitchRangeMax_ = 0.0f;
  bool motorOn_ = false;
  bool frictionOn_ = false;
  platform::media::MediaItemPtr mediaItem_;
  bool isTouchingDeck_ = false;
  std::unique_ptr<StateChangeDelay> deckTouchingDelay_;
  float adjustFactor_ = 1.0f;
  bool autoPlayAllowed_ = false;
};
