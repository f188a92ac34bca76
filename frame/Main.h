#pragma once
// Main: the application frame. It runs on thread 1 until the user chooses Exit.
void Main();
