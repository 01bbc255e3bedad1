#pragma once

#include "database/ade_dataset.h"

class TADEDatabase;

// A result read once, forward, straight from its source; it holds its
// database busy until it is freed or the database detaches it.
class TADEForwardDataset : public TADEDataset {
public:
    explicit TADEForwardDataset(TADEDatabase &aDatabase) : fDatabase(&aDatabase) {}
    ~TADEForwardDataset() override;

    // Allowed only while still on the first row.
    void First() override;
    void Next() override;
    void Prev() override { RaiseForwardOnly(); }
    void Last() override { RaiseForwardOnly(); }
    bool Bof() const override { return fBof; }
    bool Eof() const override { return fEof; }
    void Detach() override;

protected:
    // Reads the next row into fValues; false after the last.
    virtual bool FetchRow() = 0;
    // Lets go of the source's handles; harmless when done before. The
    // derived destructor calls it too.
    virtual void Release() = 0;
    // Reads the first row once the columns are known.
    void ReadFirst();

private:
    TADEDatabase *fDatabase; // not owned; nullptr once detached
    bool fBof = true;
    bool fEof = false;
};
