/*
 * Forwards a stream's option calls to its frame through a QPointer, raising EADEError once the
 * frame has been deleted. It also holds the two helpers CreateImportFrame uses to find the parent
 * widget and to place the new frame in that widget's layout.
 */
#include "sources/import_frame_handle.h"

#include "streams/ade_base.h"

#include <QLayout>
#include <QVBoxLayout>

TImportOptionFrame &TImportFrameHandle::Frame() const {
    if (!fFrame)
        throw EADEError(QStringLiteral("Der Optionsrahmen des Imports ist nicht mehr vorhanden."));
    return *fFrame;
}

void TImportFrameHandle::SetProperties(const QStringList &aList) {
    Frame().SetProperties(aList);
}

void TImportFrameHandle::GetProperties(QStringList &aList) {
    Frame().GetProperties(aList);
}

QString TImportFrameHandle::GetDescriptor(const QString &aFilename) {
    return Frame().GetDescriptor(aFilename);
}

QWidget *FrameParent(QObject *aOwner, QObject *aParent) {
    if (auto *parent = qobject_cast<QWidget *>(aParent))
        return parent;
    if (auto *owner = qobject_cast<QWidget *>(aOwner))
        return owner;
    // Thrown before any frame is created.
    throw EADEError(QStringLiteral("Der Optionsrahmen des Imports braucht ein Fenster, in dem er liegt."));
}

void FillParent(QWidget *aParent, QWidget *aFrame) {
    QLayout *layout = aParent->layout();
    // Only a new layout gets zero margins; an existing layout keeps its own.
    if (!layout) {
        layout = new QVBoxLayout(aParent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(aFrame);
}
