#pragma once

// One page of the wizard: its header texts and the hooks the wizard frame
// calls. Pages hold behaviour; the frame holds the button sets and routing.

#include <QString>
#include <QWidget>

enum class TWizardPageId { Welcome = 1, Overview, ImportFiles, Datasource, DedupOptions, Dedup, Export };

class TUiHost;

class TWizardPage : public QWidget {
    Q_OBJECT

public:
    TWizardPage(TUiHost &aHost, TWizardPageId aId, QWidget *aParent = nullptr);

    TWizardPageId Id() const { return fId; }
    virtual QString Title() const = 0;
    virtual QString Subtitle() const = 0;
    // The page's own Next handler: false stops the move.
    virtual bool NextClicked() { return true; }
    // The page became the active page.
    virtual void Activated() {}

protected:
    TUiHost &Host() const { return fHost; }

private:
    TUiHost &fHost;
    TWizardPageId fId;
};
