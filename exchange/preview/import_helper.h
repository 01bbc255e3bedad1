#pragma once

#include <memory>

class TDescriptorParser;
class TImportStream;

// The source of the next import: the stream that reads it and, for a file,
// the descriptor of the file. The main window holds one of the two kinds and
// tells them apart by type.
class TImportHelper {
public:
    TImportHelper();
    virtual ~TImportHelper();
    TImportHelper(const TImportHelper &) = delete;
    TImportHelper &operator=(const TImportHelper &) = delete;

    // The stream of the current source; null when there is none.
    TImportStream *Stream() const { return fStream.get(); }
    // The descriptor of a file source; null in a database source.
    TDescriptorParser *Options() const { return fOptions.get(); }

protected:
    std::unique_ptr<TImportStream> fStream;
    std::unique_ptr<TDescriptorParser> fOptions;
};
