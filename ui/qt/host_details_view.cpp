#include "ui/qt/host_details_view.h"

#include <utility>

#include "ui/details/detail_texts.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/qt_window_controls.h"

namespace pelnor {

HostDetailsView::HostDetailsView(EchoPort& echo, details::NeighbourPort& neighbours,
                                 NameLookupRunner::Lookup lookup, HostList& list,
                                 QtWindowControls& controls)
    : details_(neighbours),
      echo_(echo, details_),
      list_(list),
      controls_(controls),
      lookups_(details_, std::move(lookup)) {
    list_.ShowDetailsFrom(details_);
}

void HostDetailsView::BeginSweep() {
    // The new sweep's rows replace those whose names are looked up.
    CancelLookup();
    details_.BeginSweep();
}

void HostDetailsView::EndSweep() {
    if (!details_.EndSweep() || controls_.Closed()) {
        return;
    }
    list_.RefreshDetails();
    const bool answeringOnly = controls_.IsChecked(Control::显示在线主机) != 0;
    controls_.WriteStatusNote(answeringOnly
                                  ? FromUtf8(details::SilentHostsNote(details_.OnButSilentCount()))
                                  : QString());
}

void HostDetailsView::LookUpNames() {
    if (lookups_.Running()) {
        return;
    }
    // The wake runs on a worker: it only queues the collection on this
    // object's thread, and is never called once the lookup is cancelled.
    lookups_.Start(list_.RowAddresses(), [this] {
        QMetaObject::invokeMethod(this, &HostDetailsView::CollectNames, Qt::QueuedConnection);
    });
    namesFound_ = 0;
    // Its start and its end on the status line, which assistive tools are
    // told of, as they are of a save.
    controls_.WriteStatusLine(FromUtf8(layout::LookingUpNames));
    emit lookingUpChanged();
}

void HostDetailsView::CancelLookup() {
    if (lookups_.Running()) {
        lookups_.Cancel();
        emit lookingUpChanged();
    }
}

void HostDetailsView::CollectNames() {
    if (!lookups_.Running()) {
        return;
    }
    const std::vector<std::uint32_t> collected = lookups_.Collect();
    for (const std::uint32_t address : collected) {
        const details::HostDetails* host = details_.Find(address);
        if (host != nullptr && !host->name.empty()) {
            ++namesFound_;
        }
    }
    list_.RefreshDetails(collected);
    if (!lookups_.Running()) {
        controls_.WriteStatusLine(FromUtf8(details::NamesFoundStatus(namesFound_)));
        emit lookingUpChanged();
    }
}

}  // namespace pelnor
