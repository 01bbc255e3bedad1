#pragma once

// Hands the CSV and dBase streams the factories of their option frames; the
// program calls it once at start-up, tests before they ask for a frame.
void RegisterImportFrames();
