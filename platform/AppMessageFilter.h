#pragma once

#include <QObject>

/// Stands in for an application message filter: installed on the application object, it hands every event
/// to `Form::AppMessage(receiver, event)` before it is dispatched; true keeps the event from its receiver.
template <class Form> class AppMessageFilter : public QObject {
public:
    explicit AppMessageFilter(Form* form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return m_form->AppMessage(receiver, event);
    }

private:
    Form* m_form;
};
