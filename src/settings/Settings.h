#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scripting/ObjectFactory.h"

namespace velbrook {

// The numbered values under HKCU\Software\Velbrook\, each named once.
enum SettingNumber : std::int32_t {
    kSourceFolderSetting = 0,
    kDestinationFolderSetting = 1,
    kWhenFinishedSetting = 2,
    kExclusionsSetting = 3,
    kBeforeCopyingSetting = 4,
    kFreshSongsSetting = 5,
    kSafeNamesSetting = 6,
    kAsciiNamesSetting = 7,
    kSongsPerFolderSetting = 8,
    kSkipCompanionsSetting = 9,
    kKeepFreeMBSetting = 10,
    kPlaylistSetting = 11,
    // The identity of the card that held the destination when the command line saved it.
    kSavedCardSetting = 12,
    kVerifySetting = 13,
    kFormatsSetting = 14,
    kConvertSetting = 15,
    kBitrateSetting = 16,
    kKeepArtSetting = 17,
    kCacheMBSetting = 18,
    kKeepFoldersSetting = 19,
    kAlbumsSetting = 20,
    kBalanceArtistsSetting = 21,
    kPlayerSetting = 22,
    kMaxFoldersSetting = 23,
    kMaxNameBytesSetting = 24,
    kNameCharactersSetting = 25,
    kMaxPlaylistEntriesSetting = 26,
    kMaxPlaylistBytesSetting = 27,
    kMaxSongsSetting = 28,
    kMaxLevelsSetting = 29,
    kMaxPlaylistsSetting = 30,
    kSafeTagsSetting = 31,
    kMaxArtSideSetting = 32,
    kMaxArtKBSetting = 33,
    kFileSystemsSetting = 34,
    kCountOtherFilesSetting = 35,
    kLevelLoudnessSetting = 36,
    kLoudnessTargetSetting = 37,
    kWeighRatingsSetting = 38,
    // The main window's rule on tags (SongQuery's text), as the exclusions are kept.
    kRuleSetting = 39,
    // The pinned playlists' files, one host path a line.
    kPinnedSetting = 40,
    kRefreshPercentSetting = 41,
};

// The numbered settings under HKCU\Software\Velbrook\, read and written
// through the shell object, which this module owns for the whole program
// (modSettings and its oShell in the original design).
class Settings {
public:
    explicit Settings(ObjectFactory& factory);

    // Empty before CreateShellObject succeeds and after ReleaseShellObject.
    ShellObject* Shell() const { return shell_.get(); }

    bool CreateShellObject();
    void ReleaseShellObject();
    // The stored text, or `defaultText` when it cannot be read; a stored empty text stays empty.
    std::string ReadSetting(std::int32_t number, const std::string& defaultText);
    // Passes a failure on to the caller.
    void WriteSetting(std::int32_t number, const std::string& text);

private:
    static std::string ValueName(std::int32_t number);

    ObjectFactory& factory_;
    std::unique_ptr<ShellObject> shell_;
};

}  // namespace velbrook
