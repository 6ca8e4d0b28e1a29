#pragma once

#include <string>
#include <string_view>

namespace velbrook {

// How songs' names are written on the destination card.
struct CardNaming {
    // The card's file system refuses what FAT and exFAT refuse: such names
    // are made safe rather than left uncopied.
    bool safeNames = false;
    // Only ASCII: accented Latin letters lose their accents, the rest become "_".
    bool asciiOnly = false;
};

// The name a song with the name `name` takes on the card. Under safe names
// each refused character (" * / : < > ? \ |, control characters, bytes that
// are not UTF-8, trailing dots and spaces) becomes "_", and a name of more
// than 255 UTF-16 units loses the end of its stem; a name whose part before
// the first dot is a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, in
// any letter case) gets "_" after that part. A name the card accepts is
// returned unchanged.
std::string CardName(std::string_view name, CardNaming naming);

}  // namespace velbrook
