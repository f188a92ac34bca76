#pragma once
// The system's names that C++ cannot spell, mapped one way everywhere:
//   ':' becomes '_'         Wizard:Setup -> Wizard_Setup, PAS:K_Description -> PAS_K_Description,
//                           KQQW:FIELDSQUEUE -> KQQW_FIELDSQUEUE, GM:RECORD -> GM_RECORD
//   a leading '$' goes      $KQQW:Response -> KQQW_Response (the library's .def file exports the
//                           variable under its real name)
//   a field PREFIX:Field    is the member Field of the table's record: PAS:Password -> PAS->Password
// The texts below are the procedures' own names: the error reporter shows them, and a window
// keeps its position under the INI section of that name.

namespace procedure {
inline constexpr const char* BrowseOVPAS = "BrowseOVPAS";
inline constexpr const char* UpdateOVPAS = "UpdateOVPAS";
inline constexpr const char* BrowseOVCAT = "BrowseOVCAT";
inline constexpr const char* UpdateOVCAT = "UpdateOVCAT";
inline constexpr const char* BrowseOVGSD = "BrowseOVGSD";
inline constexpr const char* UpdateOVGSD = "UpdateOVGSD";
inline constexpr const char* SelectOVGSD = "SelectOVGSD";
inline constexpr const char* UpdateOVMAS = "UpdateOVMAS";
inline constexpr const char* Wizard_AddPassword = "Wizard:AddPassword";
inline constexpr const char* Wizard_GeneratePassword = "Wizard:GeneratePassword";
inline constexpr const char* Wizard_EncryptFile = "Wizard:EncryptFile";
inline constexpr const char* Wizard_DecryptFile = "Wizard:DecryptFile";
inline constexpr const char* Wizard_Setup = "Wizard:Setup";
inline constexpr const char* Wizard_ChangeMasterPassword = "Wizard:ChangeMasterPassword";
inline constexpr const char* Logon_Normal = "Logon:Normal";
inline constexpr const char* Logon_Image = "Logon:Image";
inline constexpr const char* Logon_ImageByLocation = "Logon:ImageByLocation";
inline constexpr const char* Edit_Image = "Edit:Image";
inline constexpr const char* About = "About";
inline constexpr const char* Repair = "Repair";
inline constexpr const char* ExportPasswords = "ExportPasswords";
inline constexpr const char* ImportPasswords = "ImportPasswords";
inline constexpr const char* ExportThemes = "ExportThemes";
inline constexpr const char* ImportThemes = "ImportThemes";
}  // namespace procedure
