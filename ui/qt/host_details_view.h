// The session's view on the Qt window: the rows' details in the host list,
// the save dialog, the clipboard and the status line; the names that a
// lookup brings are collected on this object's thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "ui/app/session.h"
#endif

class QWidget;

namespace pelnor {

class HostList;
class QtWindowControls;

class HostDetailsView : public QObject, public app::SessionView {
    Q_OBJECT

  public:
    // The session outlives the view's use; the window parents the dialog.
    HostDetailsView(app::Session& session, HostList& list, QtWindowControls& controls,
                    QWidget* window);

    bool LookingUp() const { return session_.LookingUp(); }

    void ShowRowDetails(const std::vector<std::size_t>& rows) override;
    void ShowAllRowDetails() override;
    void ShowDetailColumns(bool shown) override;
    std::optional<std::size_t> SelectedRow() const override;
    std::optional<app::FileChoice> AskForFile(const std::string& name) override;
    void PutOnClipboard(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    void ShowNote(const std::string& note) override;
    void WakeForNames() override;
    void LookupChanged() override;
    void TickAfter(std::chrono::milliseconds delay) override;

  signals:
    // A lookup has started or ended.
    void lookingUpChanged();

  private:
    void CollectNames();

    app::Session& session_;
    HostList& list_;
    QtWindowControls& controls_;
    QWidget* window_;
    // The session's ticks, on the event loop: the window runs meanwhile.
    QTimer tick_;
};

}  // namespace pelnor
