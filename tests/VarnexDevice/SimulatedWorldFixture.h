#pragma once

#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A world of its own for one test: the shipped world with the test's changes, a fresh state
// folder, and the device centre started over on both.
class SimulatedWorldFixture
{
public:
    // The shipped world made quiet and quick: no noise, no integration time, a dark room, and
    // a plain additive gamma-2.2 panel of 200 cd/m2 on the instrument's display, without
    // monitor controls. `change` edits the world before it is written.
    explicit SimulatedWorldFixture(const std::function<void(QJsonObject &)> &change = {});
    ~SimulatedWorldFixture();

    bool isValid() const { return m_valid; }
    QString worldPath() const;
    QString stateFolder() const;
    // Edits a section of the state folder, as another process or the world tool would.
    void updateState(const QString &section, const std::function<void(QJsonObject &)> &change);
    QJsonObject readState(const QString &section) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
