#pragma once
// The exported operations of the report wizard library Dorvik, as its callers see them. Texts
// cross the boundary as zero-terminated UTF-8; an optional text that is omitted is a null pointer.

extern "C" {

// Sets the file of the report definitions: "RWReport", or `fileName` when it is given and not
// blank.
void REPWIZINIT(const char* fileName);

}
