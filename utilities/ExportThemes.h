#pragma once
// ExportThemes: every image theme, in the order of its identifier, added to the theme export file
// "ExGSD.BAS"; the closing message counts the themes written.
void ExportThemes();
