// The default-persona section of the Personas tab: "No persona" and every
// persona, built-in ones first, each with its default mark; the user's own
// with edit and delete buttons. It scrolls within itself past 400 points. A
// click on a mark stores the default; edit and delete go to the tab, which
// opens the sheet or asks first. Above the list it says when the stored
// personas could not be read.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#ifndef Q_MOC_RUN
#include "TessivarCore/Published.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/DeferredCall.h"
#endif

class QScrollArea;
class QVBoxLayout;

namespace tessivar {

class PersonaRow;
class SymbolText;

class PersonaListSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int listMaximumHeight = 400;

    struct Actions {
        std::function<void(const Persona&)> edit;
        std::function<void(const Persona&)> remove;
    };

    PersonaListSection(AppState& appState, Actions actions, QWidget* parent = nullptr);

    // The "No persona" row first.
    const std::vector<PersonaRow*>& rows() const { return m_rows; }
    PersonaRow* rowOf(const std::string& personaId) const;
    QScrollArea* scrollArea() const { return m_scrollArea; }
    SymbolText* unreadableNotice() const { return m_unreadable; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRows(const std::vector<Persona>& personas);
    void refreshMarks(const std::optional<std::string>& selected);
    void fitListHeight();

    AppState& m_appState;
    Actions m_actions;
    SymbolText* m_unreadable = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<PersonaRow*> m_rows;
    // New rows show, and count in the layout, once the event loop turns.
    DeferredCall m_fit { this, [this] { fitListHeight(); } };
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
