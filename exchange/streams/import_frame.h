#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

// The option frame an import stream may offer (built where widgets live).
// Shared ownership, like the reference-counted interface it stands for.
class IImportFrame {
public:
    virtual ~IImportFrame() = default;
    virtual void SetProperties(const QStringList &aList) = 0;
    virtual void GetProperties(QStringList &aList) = 0;
    virtual QString GetDescriptor(const QString &aFilename) = 0;
    // The frame itself (a widget of the user interface).
    virtual QObject *AsFrame() = 0;
};

// Builds a stream's option frame on aParent, owned by aOwner (its Qt parent);
// the handle it returns never deletes the frame.
using TImportFrameFactory = std::function<std::shared_ptr<IImportFrame>(QObject *aOwner, QObject *aParent)>;
