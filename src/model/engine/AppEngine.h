#pragma once
// The mixer model: owns the audio engine and both deck models, keeps the
// mixer settings and applies them to the engine, feeds the meters, drives the
// decks from the display frame and the 0.1 s tick, counts the nested pauses
// of song analysis, records the mix and passes activation on to the engine.
// Made once by the application centre. Main thread only.
//
// The implementation is split by concern:
//   AppEngine.cpp           creation and the settings' setters
//   AppEngineSettings.cpp   the <engine> block of "settings.xml"
//   AppEngineUpdates.cpp    ticks, meters, live-input tempo, drift, pauses
//   AppEngineRecording.cpp  the mix recording and activation
//
// The engine lock is not re-entrant: it is never held around an engine call
// that takes it itself (Open, Close, SetPosition, RecordStart, RecordStop).

#include <memory>
#include <string>
#include <vector>

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngineDelegate.h"
#include "model/engine/TiltAccelerometer.h"

class DspEngine;
class NXXmlNode;

class AppEngine : public TiltAccelerometerDelegate {
 public:
  // Reaches the centre under construction for the physics objects and the
  // audio device.
  AppEngine();
  ~AppEngine() override;
  AppEngine(const AppEngine&) = delete;
  AppEngine& operator=(const AppEngine&) = delete;

  DspEngine* getDspEngine() const { return dspEngine_.get(); }
  const std::shared_ptr<AppEngineDeck>& trackA() const { return trackA_; }
  const std::shared_ptr<AppEngineDeck>& trackB() const { return trackB_; }
  std::vector<std::shared_ptr<AppEngineDeck>> tracks() const { return {trackA_, trackB_}; }

  // --- Settings --------------------------------------------------------------
  void setCrossfade(float x);
  float crossfade() const { return crossfade_; }
  void setCrossFaderCurve(int curve);
  int crossFaderCurve() const { return crossFaderCurve_; }
  void setCrossFaderCut(int cut);
  int crossFaderCut() const { return crossFaderCut_; }
  void setCrossFaderPlay(int v) { crossFaderPlay_ = v; }
  int crossFaderPlay() const { return crossFaderPlay_; }
  // 0 master left and cue right, 1 stereo master, 2 deck A left and deck B right.
  void setOutputMode(int mode);
  int outputMode() const { return outputMode_; }
  // Decibels.
  void setLevelMic(float dB);
  float levelMic() const { return levelMic_; }
  void setLevelOut(float dB);
  float levelOut() const { return levelOut_; }
  void setLevelHP(float dB);
  float levelHP() const { return levelHP_; }
  void setInputXSyncMode(int mode);
  int inputXSyncMode() const { return inputXSyncMode_; }
  void setEnableBuiltInMic(int enable);
  int enableBuiltInMic() const { return enableBuiltInMic_; }
  // Percent.
  void setBPMRange(int range);
  int BPMRange() const { return BPMRange_; }
  // Stored only: the decks read them when they need them.
  void setTrackEndMode(int v) { trackEndMode_ = v; }
  int trackEndMode() const { return trackEndMode_; }
  void setAutoLevel(int v) { autoLevel_ = v; }
  int autoLevel() const { return autoLevel_; }
  void setAutoBPM(int v) { autoBPM_ = v; }
  int autoBPM() const { return autoBPM_; }
  void setAutoPlay(int v) { autoPlay_ = v; }
  int autoPlay() const { return autoPlay_; }
  void setCueToTheBeat(int v) { cueToTheBeat_ = v; }
  int cueToTheBeat() const { return cueToTheBeat_; }
  void setSongSwitchWarning(int v) { songSwitchWarning_ = v; }
  int songSwitchWarning() const { return songSwitchWarning_; }
  void setTapCorrectBpm(int v) { tapCorrectBpm_ = v; }
  int tapCorrectBpm() const { return tapCorrectBpm_; }

  // "<engine>" and its sixteen values, one line.
  std::string xmlSaveSettings() const;
  // From the "engine" child of the given "settings" element.
  void xmlLoadSettings(const NXXmlNode& settings);

  // --- Live-input tempo and drift ---------------------------------------------
  float getXSyncBpm() const;
  bool detectedValidXSync() const { return detectedValidXSync_; }
  bool calculatingXSync() const { return calculatingXSync_; }
  // The engine's beat drift between the decks, -1 while it is not shown.
  float decksBeatDrift() const;
  void updateXSyncDriftUpdateConditions();
  bool driftUpdateEnabled() const { return driftUpdateEnabled_; }

  // --- Ticks and meters --------------------------------------------------------
  void displayLinkTime();
  void lowPriorityUiTime();
  float masterInMeter() const;
  float masterOutMeter() const;
  // Not owned.
  void setMetersDelegate(AppEngineMetersDelegate* delegate) { metersDelegate_ = delegate; }
  AppEngineMetersDelegate* metersDelegate() const { return metersDelegate_; }
  void setDelegate(AppEngineDelegate* delegate) { delegate_ = delegate; }
  AppEngineDelegate* delegate() const { return delegate_; }

  // --- Song analysis -------------------------------------------------------------
  void preanalisysPause(bool pause);
  int nestedPreanalisysPause() const { return nestedPreanalisysPause_; }

  // --- Recording and activation ----------------------------------------------------
  // False when already recording, when the path lies outside the
  // application's folders or its name is not a valid file name, or when the
  // engine cannot open the file.
  bool recordStart(const std::string& path);
  void recordStop();
  float recordedSeconds() const;
  bool isRecording() const { return isRecording_; }
  void applicationDidBecomeActive();
  void applicationWillResignWithBackgroundAudio(bool backgroundAudio);

  void digitalDeckModeChanged();

  // --- Decks -----------------------------------------------------------------
  // Stops both decks, A then B, then clears them.
  void clearAndStopDecks();

  // --- Sync to the live input (AppEngineDecksSync.cpp) ------------------------
  // Both decks follow the input's tempo while the input mode finds one.
  void syncToXSync();

 private:
  std::unique_ptr<DspEngine> dspEngine_;
  bool driftUpdateEnabled_ = false;
  std::shared_ptr<AppEngineDeck> trackA_;
  std::shared_ptr<AppEngineDeck> trackB_;
  float levelMic_ = 0.0f;
  float levelOut_ = 0.0f;
  float levelHP_ = 0.0f;
  int outputMode_ = 0;
  int crossFaderCurve_ = 0;
  int crossFaderCut_ = 0;
  int crossFaderPlay_ = 0;
  int trackEndMode_ = 0;
  int autoLevel_ = 0;
  int autoBPM_ = 0;
  int inputXSyncMode_ = 0;
  int BPMRange_ = 0;
  int autoPlay_ = 0;
  AppEngineMetersDelegate* metersDelegate_ = nullptr;
  AppEngineDelegate* delegate_ = nullptr;
  bool isRecording_ = false;
  int cueToTheBeat_ = 0;
  int enableBuiltInMic_ = 0;
  int songSwitchWarning_ = 0;
  int tapCorrectBpm_ = 0;
  float crossfade_ = 0.0f;
  bool detectedValidXSync_ = false;
  bool calculatingXSync_ = false;
  int nestedPreanalisysPause_ = 0;

  // --- Deck effects and tilt ---------------------------------------------------
  // AppEngineEffects.cpp: the effects' names, mode lists and default modes.
  // AppEngineTilt.cpp: the tilt reader that drives the auto-wah's Y.
 public:
  // The interface effect's name and its X, Y and mode labels; any pointer
  // may be null. An index outside 0..11 writes nothing.
  static void getEffectIndexNameParam1Param2Param3(int index, std::string* name, std::string* param1,
                                                   std::string* param2, std::string* param3);
  // The names of the effect's modes; empty (no list) for other indexes.
  static std::vector<std::string> getEffectThirdParamList(int index);
  static int defaultForEffectParam(int index);
  // The tilt reader runs while either deck lets the tilt drive its pad.
  void checkNeedsAccelerometer();
  void onTiltAccelerometerChangedValue(float value) override;
  TiltAccelerometer& tiltAccelerometer() const { return *tiltAccelerometer_; }

 private:
  static std::unique_ptr<TiltAccelerometer> makeTiltAccelerometer();
  std::unique_ptr<TiltAccelerometer> tiltAccelerometer_ = makeTiltAccelerometer();
};
