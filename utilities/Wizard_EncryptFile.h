#pragma once
// Wizard:EncryptFile ("Encryption Wizard"): keeps a document in a new encrypted file store named
// after it with ".ENC" appended, and can then delete the document. Started by the frame on a
// thread of its own; leaves its response in ActionResponse.

void Wizard_EncryptFile();
