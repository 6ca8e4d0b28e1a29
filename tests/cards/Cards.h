#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cards/TmpfsMount.h"

namespace velbrook::test {

// A real card to copy onto, mounted on a folder. `Ready()` is false with
// `Reason()` when this machine cannot make one (no root, no loop device, no tool).
class Card {
public:
    virtual ~Card() = default;
    virtual bool Ready() const = 0;
    virtual std::string Reason() const = 0;
    virtual std::string Kind() const = 0;
    // Unmounts and mounts the card again, so that only what reached it remains.
    virtual bool Remount() = 0;
    // Takes the card away while it is in use, as pulling it out does.
    virtual void Detach() = 0;
};

class TmpfsCard : public Card {
public:
    TmpfsCard(const std::string& folder, std::uint64_t bytes) : folder_(folder), mount_(folder, bytes) {}
    bool Ready() const override { return mount_.Mounted(); }
    std::string Reason() const override { return "cannot mount a tmpfs: " + mount_.Reason(); }
    std::string Kind() const override { return "tmpfs"; }
    // Memory holds whatever was written, until the card is taken away.
    bool Remount() override { return !detached_; }
    void Detach() override;

private:
    std::string folder_;
    TmpfsMount mount_;
    bool detached_ = false;
};

// An exFAT image on a loop device, mounted through exfat-fuse as a player's card would be.
class ExfatCard : public Card {
public:
    ExfatCard(const std::string& folder, const std::string& image, std::uint64_t bytes,
              const std::string& cluster = "");
    ~ExfatCard() override;
    bool Ready() const override { return mounted_; }
    std::string Reason() const override { return reason_; }
    std::string Kind() const override { return "exFAT"; }
    bool Remount() override;
    void Detach() override;
    // Ends the FUSE process behind the mount, as a crashed driver does.
    void KillDriver();

private:
    bool Mount();
    void Unmount();

    std::string folder_;
    std::string image_;
    std::string loop_;
    bool mounted_ = false;
    std::string reason_;
};

// A FAT32, FAT16 or exFAT image on a loop device, mounted by the kernel's own
// driver the way desktops mount sticks (FAT: utf8, shortname=mixed, flush).
// Only where the kernel has that driver: inside the card lab's guest
// (scripts/card-lab.sh).
class KernelCard : public Card {
public:
    enum class Format { Fat16, Fat32, Exfat };

    KernelCard(const std::string& folder, const std::string& image, std::uint64_t bytes, Format format);
    ~KernelCard() override;
    bool Ready() const override { return mounted_; }
    std::string Reason() const override { return reason_; }
    std::string Kind() const override;
    bool Remount() override;
    void Detach() override;
    // What fsck says of the image once it is unmounted, and every file whose
    // bytes on the image (read by mtools, or by a fresh mount where mtools
    // cannot) are not what the mount showed; empty when all is well.
    std::string Check();

private:
    bool Mount();
    void Unmount();
    // How desktops mount such a card, read-write ("rw") or read-only ("ro").
    std::string MountOptions(const std::string& mode) const;

    std::string folder_;
    std::string image_;
    std::string loop_;
    Format format_;
    bool mounted_ = false;
    std::string reason_;
};

// A card of fake capacity (tests/cards/fake_capacity_card.cpp): it claims
// `claimedBytes` of room, takes every write, and keeps only the first
// `realBytes` of them; what comes after reads back as zeros. Kept in the
// folder `backing`, so a test can look at what the card really holds.
class FakeCapacityCard : public Card {
public:
    FakeCapacityCard(const std::string& folder, const std::string& backing, std::uint64_t realBytes,
                     std::uint64_t claimedBytes);
    ~FakeCapacityCard() override;
    bool Ready() const override { return driver_ > 0; }
    std::string Reason() const override { return reason_; }
    std::string Kind() const override { return "fake capacity"; }
    bool Remount() override { return Ready(); }
    void Detach() override;

private:
    std::string folder_;
    int driver_ = -1;
    std::string reason_;
};

// What a shell command prints, without its last line breaks.
std::string CommandOutput(const std::string& command);

std::unique_ptr<Card> MakeCard(const std::string& kind, const std::string& folder, const std::string& image,
                               std::uint64_t bytes);

}  // namespace velbrook::test
