#pragma once

#include <string>

#include "platform/CopyHistory.h"

namespace velbrook {

// The copy history as one text file per card and folder in a folder of the
// computer's ($XDG_DATA_HOME/velbrook/copied, or the local application data
// on Windows): the key on the first line, then one source path per line.
// Each file is written whole under another name and then renamed. Beside
// the folder, in "placed", a file of the same name: the key, then a line a
// song on the card that fills put there, "fill<tab>place".
class FileCopyHistory : public CopyHistory {
public:
    explicit FileCopyHistory(std::string folder) : folder_(std::move(folder)) {}

    std::unordered_set<std::string> Copied(const std::string& key) override;
    void Keep(const std::string& key, const std::unordered_set<std::string>& copied) override;
    void Forget(const std::string& key) override;
    std::vector<PlacedSong> Placed(const std::string& key) override;
    void KeepPlaced(const std::string& key, const std::vector<PlacedSong>& placed) override;

private:
    std::string FileFor(const std::string& key) const;
    std::string PlacedFolder() const;
    std::string PlacedFileFor(const std::string& key) const;

    std::string folder_;
};

}  // namespace velbrook
