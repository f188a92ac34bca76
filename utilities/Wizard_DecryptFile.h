#pragma once
// Wizard:DecryptFile ("Decryption Wizard"): writes the document of an encrypted file store back
// to the path it was stored from, and can then delete the store. Started by the frame on a thread
// of its own; leaves its response in ActionResponse.

void Wizard_DecryptFile();
