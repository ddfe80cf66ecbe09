// MessageBoxHost: the system message box of the desktop. Headless, the text goes to the log and to the standard
// output ("message: TEXT"); with a window, the executable installs a presenter that shows it over the game.
// Owns the presenter. Engine thread.
#pragma once

#include <functional>
#include <string>

namespace host {

class MessageBoxHost {
public:
    using Presenter = std::function<void(const std::string& text)>;

    void show(const std::string& text);
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    const std::string& getLastText() const { return m_lastText; }

private:
    Presenter m_presenter;
    std::string m_lastText;
};

}  // namespace host
