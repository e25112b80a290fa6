#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QString>

// Reads the accessible tree the way a screen reader does over the accessibility bus: it first
// learns how many children every node has, and asks for them one by one later, when the program
// may have changed in between. Interfaces are held by their ids, as the bus does, so a node
// that went away in between is skipped instead of touched.
class AccessibilityClient {
public:
    struct Node {
        QAccessible::Id id = 0;
        int childCount = 0;
    };

    explicit AccessibilityClient(QObject* root) {
        QAccessible::setActive(true);
        m_root = QAccessible::queryAccessibleInterface(root);
    }

    QAccessibleInterface* root() const { return m_root; }

    // Counts the children of every node under the root.
    QList<Node> count() const {
        QList<Node> nodes;
        countUnder(m_root, nodes);
        return nodes;
    }

    // Asks every counted node for every child it had, and reads what it gets; returns how many
    // children were found valid.
    static int walk(const QList<Node>& nodes) {
        int valid = 0;
        for (const Node& node : nodes) {
            QAccessibleInterface* iface = QAccessible::accessibleInterface(node.id);
            if (!iface || !iface->isValid())
                continue;
            for (int i = 0; i < node.childCount; ++i) {
                QAccessibleInterface* child = iface->child(i);
                if (!child || !child->isValid())
                    continue;
                // What a reader announces for each node.
                (void)child->text(QAccessible::Name);
                (void)child->role();
                (void)child->rect();
                ++valid;
            }
        }
        return valid;
    }

    // What `part` (a scroll area) said before and after `change`, while a reader that had counted
    // the whole tree before asked for every child it counted afterwards.
    struct StaleRead {
        int partChildrenBefore = 0;
        int partChildrenAfter = 0;
        // The child at the index that was last before the change.
        QAccessibleInterface* formerLastChild = nullptr;
        int validChildren = 0;
    };
    template <class Change> StaleRead readAcross(QObject* part, Change change) const {
        StaleRead read;
        QAccessibleInterface* partIface = QAccessible::queryAccessibleInterface(part);
        if (!partIface)
            return read;
        read.partChildrenBefore = partIface->childCount();
        const QList<Node> counted = count();
        change();
        read.validChildren = walk(counted);
        read.partChildrenAfter = partIface->childCount();
        read.formerLastChild = partIface->child(read.partChildrenBefore - 1);
        return read;
    }

    // The names of the nodes under `iface`, depth first, as a reader's review cursor meets them.
    static QStringList names(QAccessibleInterface* iface) {
        QStringList list;
        if (!iface)
            return list;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (!child)
                continue;
            const QString name = child->text(QAccessible::Name);
            if (!name.isEmpty())
                list << name;
            list << names(child);
        }
        return list;
    }

private:
    static void countUnder(QAccessibleInterface* iface, QList<Node>& nodes) {
        if (!iface || !iface->isValid())
            return;
        const int n = iface->childCount();
        nodes.append({QAccessible::uniqueId(iface), n});
        for (int i = 0; i < n; ++i)
            countUnder(iface->child(i), nodes);
    }

    QAccessibleInterface* m_root = nullptr;
};
