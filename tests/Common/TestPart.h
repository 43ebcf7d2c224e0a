#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

#include <cstdlib>

// A long test split into parts that CTest runs side by side: TINTORO_TEST_PART="k/n" picks every
// n-th test function from the k-th on, in declaration order, so that a function added later runs
// in some part without a list to keep. Empty when no part is asked for, or the value is off.
inline QStringList testFunctionsOfPart(const QObject &test)
{
    const QByteArray part = qgetenv("TINTORO_TEST_PART");
    const int slash = part.indexOf('/');
    bool kOk = false;
    bool nOk = false;
    const int k = part.left(slash).toInt(&kOk);
    const int n = part.mid(slash + 1).toInt(&nOk);
    if (slash < 0 || !kOk || !nOk || n < 1 || k < 1 || k > n)
        return {};
    QStringList functions;
    const QMetaObject *meta = test.metaObject();
    int index = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || name.endsWith("_data") || name == "initTestCase"
            || name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        if (index++ % n == k - 1)
            functions << QString::fromLatin1(name);
    }
    return functions;
}
