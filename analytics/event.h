#pragma once
// Plain records of usage events: a category and a name, with a number or a
// text for the two derived kinds. The session records events without them.

#include <string>

class Event {
public:
    Event(const std::string& category, const std::string& name)
        : m_category(category)
        , m_name(name)
    {
    }

    std::string GetCategory() const { return m_category; }
    std::string GetName() const { return m_name; }

private:
    std::string m_category;
    std::string m_name;
};

class NumEvent : public Event {
public:
    NumEvent(const std::string& category, const std::string& name, double value)
        : Event(category, name)
        , m_value(value)
    {
    }

    double GetValue() const { return m_value; }

private:
    double m_value;
};

class TxtEvent : public Event {
public:
    TxtEvent(const std::string& category, const std::string& name, const std::string& text)
        : Event(category, name)
        , m_text(text)
    {
    }

    std::string GetText() const { return m_text; }

private:
    std::string m_text;
};
