#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velbrook {

// The characters a player shows in a name.
enum class NameCharacters : std::int32_t {
    Any = 0,
    Latin1 = 1,  // ISO-8859-1: Western European letters
    Ascii = 2,
    Plain = 3,  // A-Z, 0-9 and "_" (and the dot before the ending)
};

// How songs' names are written on the destination card.
struct CardNaming {
    // The card's file system refuses what FAT and exFAT refuse: such names
    // are made safe rather than left uncopied.
    bool safeNames = false;
    // Only ASCII: accented Latin letters lose their accents, the rest become "_".
    bool asciiOnly = false;
    // A player's rules: the characters it shows and the longest name in UTF-8 bytes (0: any).
    NameCharacters characters = NameCharacters::Any;
    std::size_t maxBytes = 0;
};

// The name a song with the name `name` takes on the card. Under safe names
// each refused character (" * / : < > ? \ |, control characters, bytes that
// are not UTF-8, trailing dots and spaces) becomes "_", and a name of more
// than 255 UTF-16 units loses the end of its stem; a name whose part before
// the first dot is a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, in
// any letter case) gets "_" after that part. A name the card accepts is
// returned unchanged. A player's characters are kept to as ASCII names are
// (Latin-1 keeps its own letters; plain names are upper case, anything but
// a letter, a digit or the ending's dot becoming "_"), and a name longer than
// the player reads loses the end of its stem for "~" and three letters or
// digits made from the whole name ("_" instead of "~" in plain names), so
// that names that begin alike stay apart.
std::string CardName(std::string_view name, CardNaming naming);

}  // namespace velbrook
