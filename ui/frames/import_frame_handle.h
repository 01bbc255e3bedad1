#pragma once

#include "frames/import_option_frame.h"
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

// Makes a frame of type T on aParent, filling it (aOwner when aParent is no
// widget); the parent owns the frame. Raises EADEError without a widget.
template <class T>
std::shared_ptr<IImportFrame> CreateImportFrame(QObject *aOwner, QObject *aParent);

// The non-template part: places aFrame on its parent widget.
QWidget *FrameParent(QObject *aOwner, QObject *aParent);
void FillParent(QWidget *aParent, QWidget *aFrame);

template <class T>
std::shared_ptr<IImportFrame> CreateImportFrame(QObject *aOwner, QObject *aParent) {
    QWidget *parent = FrameParent(aOwner, aParent);
    auto *frame = new T(parent);
    FillParent(parent, frame);
    return std::make_shared<TImportFrameHandle>(frame);
}
