#pragma once

#include "gui/views/tutorial/tutorial_content.h"

#include <QWidget>

class AppBar;
class Navigator;
class QLabel;
class QScrollArea;
class QToolButton;
class ServiceRegistry;
class TutorialMenu;

// The user guide ("Panduan Penggunaan"): the topics of the user's level and, for the selected
// one, its numbered steps. At 600 wide or more the topics stand in a column at the left; below
// that a top bar names the topic and opens the topics as a full-width drawer.
class TutorialView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 600;
    static constexpr int kMenuWidth = 200;

    TutorialView(ServiceRegistry& registry, Navigator& navigator, QWidget* parent = nullptr);

    const QList<TutorialSection>& visibleSections() const { return m_sections; }
    int selectedIndex() const { return m_selectedIndex; }
    void select(int index);

    bool isWide() const { return m_wide; }
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();
    void showSection();
    QWidget* buildSectionContent(const TutorialSection& section);
    void goBack();
    QRect drawerRect() const;

    Navigator& m_navigator;
    QList<TutorialSection> m_sections;
    int m_selectedIndex = 0;
    bool m_wide = true;
    AppBar* m_appBar = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_columnFrame = nullptr;
    TutorialMenu* m_column = nullptr;
    QWidget* m_topBar = nullptr;
    QLabel* m_topIcon = nullptr;
    QLabel* m_topTitle = nullptr;
    QLabel* m_position = nullptr;
    QScrollArea* m_content = nullptr;
    TutorialMenu* m_drawer = nullptr;
};
