// What assistive tools are told of one object while an object of this class
// lives: the names that Qt's events of one kind carry (for an event about a
// child, such as a menu's item, the child's name), as the accessibility bridge
// gets them, which happens only while the bridge is active.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QStringList>
#include <utility>

namespace pelnor::testing {

class ToldEvents {
  public:
    ToldEvents(QAccessible::Event type, QString objectName)
        : type_(type), objectName_(std::move(objectName)) {
        current_ = this;
        previous_ = QAccessible::installUpdateHandler(&Record);
    }
    ~ToldEvents() {
        QAccessible::installUpdateHandler(previous_);
        current_ = nullptr;
    }
    ToldEvents(const ToldEvents&) = delete;
    ToldEvents& operator=(const ToldEvents&) = delete;

    QStringList names;

  private:
    static void Record(QAccessibleEvent* event) {
        const QObject* object = event->object();
        if (current_ != nullptr && event->type() == current_->type_ && object != nullptr &&
            object->objectName() == current_->objectName_) {
            QAccessibleInterface* told = event->accessibleInterface();
            current_->names.append(told != nullptr ? told->text(QAccessible::Name) : QString());
        }
    }

    inline static ToldEvents* current_ = nullptr;
    QAccessible::Event type_;
    QString objectName_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace pelnor::testing
