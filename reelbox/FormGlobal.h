#pragma once

/// Holds a form in its unit's global for as long as the form lives, as the class library's form globals do:
/// set as the form is made, cleared as it goes, unless a later form has taken the global over meanwhile.
/// A form keeps one as a member.
template <class Form> class FormGlobal {
public:
    FormGlobal(Form*& global, Form* form) : m_global(global), m_form(form) { m_global = form; }
    ~FormGlobal() {
        if (m_global == m_form)
            m_global = nullptr;
    }
    FormGlobal(const FormGlobal&) = delete;
    FormGlobal& operator=(const FormGlobal&) = delete;

private:
    Form*& m_global;
    Form* m_form;
};
