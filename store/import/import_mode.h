#pragma once

// How an import treats the addresses already in the project.
enum TImportMode {
    imOverride = 0, // replaces every earlier import
    imAppend = 1,   // adds to them
    imNewTable = 2, // behaves as imAppend
};
