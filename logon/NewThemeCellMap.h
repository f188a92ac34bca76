#pragma once
// The cell map of a new image theme: the character that each cell of the theme's grid stands
// for when the master password is entered on its picture.

#include <string>

// 128 characters, each drawn at random from the pool of 157 (letters, digits and a few marks,
// some of them more often than others).
std::string NewThemeCellMap();
