// The hosts' details beside a sweep on the window: the echo port that records
// them, the rows and the status line that show them, and the names that a
// lookup brings in the background.
#pragma once

#include <QObject>
#include <cstddef>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "probe/name_lookup_runner.h"
#include "scan/scan_ports.h"
#include "ui/details/host_details.h"
#include "ui/details/name_lookups.h"
#endif

namespace pelnor {

class HostList;
class QtWindowControls;

class HostDetailsView : public QObject {
    Q_OBJECT

  public:
    // echo: the probe itself; lookup: LookUpName unless a test gives another.
    HostDetailsView(EchoPort& echo, details::NeighbourPort& neighbours,
                    NameLookupRunner::Lookup lookup, HostList& list, QtWindowControls& controls);

    // The echo port for the sweep.
    EchoPort& Echo() { return echo_; }
    const details::SweepDetails& Details() const { return details_; }

    // Around a sweep: a running lookup ends before it, and its end shows the
    // answers that came late and the hosts that got no row.
    void BeginSweep();
    void EndSweep();

    // For every listed row, unless a lookup runs.
    void LookUpNames();
    bool LookingUp() const { return lookups_.Running(); }
    // No lookup starts after it; the window may go.
    void CancelLookup();

  signals:
    // A lookup has started or ended.
    void lookingUpChanged();

  private:
    void CollectNames();

    details::SweepDetails details_;
    details::DetailedEchoPort echo_;
    HostList& list_;
    QtWindowControls& controls_;
    // Of the lookup that runs or ran last.
    std::size_t namesFound_ = 0;
    // Ends first: its wake reaches this object.
    details::NameLookups lookups_;
};

}  // namespace pelnor
