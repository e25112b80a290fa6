; Inno Setup script for Tarvo POS on Windows (docs/windows-build.md).
; Expects the folder made by windeployqt as Source, for example:
;   iscc /DSource=C:\tarvo\deploy /DVersion=0.1.0 packaging\windows\tarvo-pos.iss
; It installs what `cmake --install` installs on Linux (packaging/CMakeLists.txt) for the
; program: tarvo-pos.exe and its icon, plus the Qt libraries and plugins windeployqt gathered.
; The cloud service (tarvo-cloud) is built for Linux only; it waits for SIGTERM, which Windows
; does not have. Keep the two lists in step.

#ifndef Source
  #error Pass the windeployqt folder: iscc /DSource=<folder> ...
#endif
#ifndef Version
  #define Version "0.1.0"
#endif

[Setup]
AppId={{6B4E2D0F-5C1A-4E7B-9A53-2F0C8D7E41A9}
AppName=Tarvo POS
AppVersion={#Version}
AppPublisher=Tarvo
DefaultDirName={autopf}\Tarvo POS
DefaultGroupName=Tarvo POS
; The program keeps its data under %LOCALAPPDATA%\Tarvo POS, never beside the program, so it
; can be installed for all users without write access to Program Files.
PrivilegesRequiredOverridesAllowed=dialog
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
OutputBaseFilename=tarvo-pos-{#Version}-setup
SetupIconFile={#Source}\tarvo-pos.ico
UninstallDisplayIcon={app}\tarvo-pos.exe
Compression=lzma2
SolidCompression=yes
WizardStyle=modern

[Languages]
Name: "id"; MessagesFile: "compiler:Languages\Indonesian.isl"
Name: "en"; MessagesFile: "compiler:Default.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
; tarvo-pos.exe, the Qt DLLs and plugin folders, QCoro, QtKeychain, ZXing,
; libsodium and SQLite, the MSVC runtime installer windeployqt copied, and tarvo-pos.ico.
Source: "{#Source}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs; Excludes: "vc_redist.*.exe"
Source: "{#Source}\vc_redist.x64.exe"; DestDir: "{tmp}"; Flags: deleteafterinstall skipifsourcedoesntexist

[Icons]
Name: "{group}\Tarvo POS"; Filename: "{app}\tarvo-pos.exe"; IconFilename: "{app}\tarvo-pos.ico"
Name: "{autodesktop}\Tarvo POS"; Filename: "{app}\tarvo-pos.exe"; IconFilename: "{app}\tarvo-pos.ico"; Tasks: desktopicon

[Run]
Filename: "{tmp}\vc_redist.x64.exe"; Parameters: "/install /quiet /norestart"; StatusMsg: "Memasang Microsoft Visual C++ Runtime..."; Flags: waituntilterminated skipifdoesntexist
Filename: "{app}\tarvo-pos.exe"; Description: "{cm:LaunchProgram,Tarvo POS}"; Flags: nowait postinstall skipifsilent
