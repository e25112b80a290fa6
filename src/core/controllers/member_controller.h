#pragma once

#include "core/models/member.h"
#include "core/registry/service.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>

class ServiceRegistry;

// The member (customer) list and every write to `member`, shared by the member page and the
// till. New members get a code "MBR-YYYYMMDD-NNNN" numbered per local day.
//
// Every operation runs to its end before it returns and reports to the user by a toast; none
// lets a failure escape to its caller.
class MemberController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Member> memberList READ memberList NOTIFY memberListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit MemberController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Newest first (descending id_member), as last loaded.
    const QList<Member>& memberList() const { return m_memberList; }
    bool isLoading() const { return m_isLoading; }

    // Reloads memberList. A failed load keeps the old list, shows "Gagal memuat member: " and
    // the reason, and clears isLoading.
    void fetchMember();
    // Stores a new member; without a code of its own it gets the next free number of the day.
    void addMember(const Member& member);
    // Rewrites name, telephone and address of the member with member.id_member; the code and
    // created_at stay as stored.
    void updateMember(const Member& member);
    // Deletes one member; sales recorded for the member keep its id.
    void deleteMember(qint64 idMember);

signals:
    void memberListChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);
    QString _generateKodeMember(const QSqlDatabase& db, const QDate& today) const;

    ServiceRegistry& m_registry;
    QList<Member> m_memberList;
    bool m_isLoading = false;
};
