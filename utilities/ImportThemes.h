#pragma once
// ImportThemes: every record of the theme export file "ExGSD.BAS", in file order, added to the
// image themes with a new identifier; a theme whose description exists already is passed over.
void ImportThemes();
