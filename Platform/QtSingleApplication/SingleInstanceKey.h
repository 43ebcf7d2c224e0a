#pragma once

#include <QString>

// Where the instances of one id meet: the lock file that decides which one runs and the local
// server name its messages go to. Both live in the user's runtime folder and carry the user id,
// so two users running the same program never see each other.
class SingleInstanceKey
{
public:
    explicit SingleInstanceKey(const QString &id);

    // The program's name (its executable's unless set before the application object) and user id.
    static QString defaultId();

    QString lockFilePath() const;
    QString serverName() const;

private:
    QString m_basePath;
};
