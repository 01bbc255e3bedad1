#pragma once

#include "sources/import_option_frame.h"
#include "streams/import_frame.h"

#include <QPointer>

#include <memory>

// What a stream hands out for its option frame. It watches the frame and
// never deletes it: the frame belongs to its Qt parent, which may go first.
class TImportFrameHandle : public IImportFrame {
public:
    explicit TImportFrameHandle(TImportOptionFrame *aFrame) : fFrame(aFrame) {}

    // Raise EADEError once the frame is gone.
    void SetProperties(const QStringList &aList) override;
    void GetProperties(QStringList &aList) override;
    QString GetDescriptor(const QString &aFilename) override;
    // The frame; none once it is gone.
    QObject *AsFrame() override { return fFrame.data(); }

private:
    TImportOptionFrame &Frame() const;

    QPointer<TImportOptionFrame> fFrame;
};

// The widget a frame lies on: aParent, else aOwner when aParent is no
// widget. Raises EADEError when neither is one.
QWidget *FrameParent(QObject *aOwner, QObject *aParent);
// Puts aFrame into aParent's layout (a new one without margins when it has none).
void FillParent(QWidget *aParent, QWidget *aFrame);

// Makes a frame of type T filling its parent, which owns it.
template <class T>
std::shared_ptr<IImportFrame> CreateImportFrame(QObject *aOwner, QObject *aParent) {
    QWidget *parent = FrameParent(aOwner, aParent);
    auto *frame = new T(parent);
    FillParent(parent, frame);
    return std::make_shared<TImportFrameHandle>(frame);
}
