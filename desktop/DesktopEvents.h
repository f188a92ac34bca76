#pragma once
// The program events that the desktop support classes post, and the notification-area icon's
// callback message.

enum : int {
  QueryEndSessionEvent = 0x411,        // Windows asks whether the session may end
  EndSessionEvent = 0x416,             // the session ends
  TrayCallbackMessage = 0x440,         // the icon's callback message (WM_USER + 64)
  TrayClickEvent = 0x441,
  TrayRightClickEvent = 0x442,
  TrayDoubleClickEvent = 0x443,
  TrayRightDoubleClickEvent = 0x444,
  TaskbarCreatedEvent = 0x445,         // the taskbar was re-created: add the icon again
  HotKeyEvent = 0x712,                 // a registered hot key was pressed
};
