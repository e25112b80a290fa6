#pragma once

#include "core/controllers/member_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QWidget>

#include <optional>

class CardListPage;
class ServiceRegistry;

// The member page: one card per registered customer, and adding, editing and deleting members
// through a form dialog and a confirmation.
class MemberView final : public QWidget {
    Q_OBJECT
public:
    explicit MemberView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~MemberView() override;

    MemberController& controller() const { return m_controller.get(); }

    // Opens the form: adding without `existing`, editing with it.
    void showFormDialog(const std::optional<Member>& existing = std::nullopt);
    void confirmDelete(const Member& member);

    // The detail lines of a member's card.
    static QStringList detailLines(const Member& member);

private:
    void rebuild();

    ControllerLease<MemberController> m_controller;
    CardListPage* m_page = nullptr;
};
