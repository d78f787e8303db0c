// The upper case of a character on its own, one for one, as Windows file systems compare names:
// "é" and "É" are the same name there, and the same word to a reader who types either.
#pragma once

namespace folion {

// The character's upper case when that is one other character, else the character itself.
// Characters whose upper case is ASCII while they are not (the dotless i, the long s) keep
// their own: Windows keeps them apart from "I" and "S".
char32_t UpperCase(char32_t character);

}  // namespace folion
