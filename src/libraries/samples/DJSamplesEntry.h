#pragma once
// One sample: a member of a category, or a pad of a bank. Factory samples are
// resource files, user samples files in the user sample folder.

#include <memory>
#include <string>
#include <string_view>

class NXXmlNode;

class DJSamplesEntry {
public:
    static constexpr float kDefaultVolume = 0.5f;
    static constexpr float kDefaultPitch = 0.5f;

    const std::string& fileName() const { return mFileName; }
    void setFileName(std::string name) { mFileName = std::move(name); }
    const std::string& title() const { return mTitle; }
    void setTitle(std::string title) { mTitle = std::move(title); }
    bool looped() const { return mLooped; }
    void setLooped(bool looped) { mLooped = looped; }
    float bpm() const { return mBpm; }
    void setBpm(float bpm) { mBpm = bpm; }
    bool userGroup() const { return mUserGroup; }
    void setUserGroup(bool user) { mUserGroup = user; }
    const std::string& categoryName() const { return mCategoryName; }
    void setCategoryName(std::string name) { mCategoryName = std::move(name); }
    float volume() const { return mVolume; }
    void setVolume(float volume) { mVolume = volume; }
    float pitch() const { return mPitch; }
    void setPitch(float pitch) { mPitch = pitch; }

    // A pad without a file.
    bool isEmpty() const { return mFileName.empty(); }

    // "" for an empty name; else the name in the resources folder for a
    // factory sample, in the user sample folder for a user one.
    std::string fullPathFor(std::string_view fileName) const;
    std::string fullPath() const { return fullPathFor(mFileName); }

    // Clears file, title, category and loop; keeps tempo, group, volume, pitch.
    void setEmpty();

    // Moves the file to the new name with the old extension, never over
    // another file; the title becomes the name as typed. False, and nothing
    // changed, when the name is no valid file name or the move fails.
    bool renameToBaseName(std::string_view newName);

    // The same sample with a new pad's volume and pitch.
    std::shared_ptr<DJSamplesEntry> copyWithZone() const;

    // False when the stored file name was no bare file name: the entry is
    // then an empty pad.
    bool loadXml(const NXXmlNode& node);
    std::string saveXml() const;

private:
    std::string mFileName;
    std::string mTitle;
    bool mLooped = false;
    float mBpm = 0.0f;
    bool mUserGroup = false;
    std::string mCategoryName;
    float mVolume = kDefaultVolume;
    float mPitch = kDefaultPitch;
};
