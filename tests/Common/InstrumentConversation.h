#pragma once

#include <VarnexDevice.h>

#include <QHash>
#include <QList>
#include <QString>

// Overhears what the simulated instrument answers: every command it carried out, in order,
// with its arguments, its response code and whether it carried a reading. Pumping the device
// framework delivers the answers to the instrument layer and to this listener alike.
class InstrumentConversation
{
public:
    struct Exchange
    {
        QString command;
        QHash<QString, QString> arguments;
        int code = 0;
        bool reading = false;
        VnxReceiptRef receipt = nullptr; // compared only, never dereferenced
    };

    InstrumentConversation()
    {
        VnxDeviceCenterRegisterCommandResponseObserver(VnxDeviceCenterGetDistributedCenter(), this,
            VnxConstStringCreateWithCString("kelod3"), &onResponse, false);
    }
    ~InstrumentConversation()
    {
        VnxDeviceCenterUnregisterCommandResponseObserver(VnxDeviceCenterGetDistributedCenter(),
            this, VnxConstStringCreateWithCString("kelod3"), &onResponse);
        for (VnxReceiptRef r : qAsConst(_receipts))
            VnxRelease(r);
    }
    InstrumentConversation(const InstrumentConversation &) = delete;
    InstrumentConversation &operator=(const InstrumentConversation &) = delete;

    QList<Exchange> exchanges;

    QStringList commands() const
    {
        QStringList names;
        for (const Exchange &e : exchanges)
            names.append(e.command);
        return names;
    }
    // The argument of the last exchange of that command; empty when there is none.
    QString lastArgument(const QString &command, const QString &key) const
    {
        for (int i = exchanges.size() - 1; i >= 0; --i) {
            if (exchanges.at(i).command == command)
                return exchanges.at(i).arguments.value(key);
        }
        return QString();
    }

    static void pump() { VnxDeviceCenterRunLoopOnce(VnxDeviceCenterGetDistributedCenter()); }

private:
    static QString text(VnxTypeRef s)
    {
        const char *c = VnxStringGetCString(static_cast<VnxStringRef>(s));
        return c ? QString::fromUtf8(c) : QString();
    }

    static void onResponse(void *context, VnxDeviceCommandResponseRef response)
    {
        auto self = static_cast<InstrumentConversation *>(context);
        VnxDeviceCommandRef command = VnxDeviceCommandResponseCopyCommand(response);
        Exchange e;
        e.command = text(VnxDeviceCommandGetCommandName(command));
        for (const char *key :
            {"Mode", "key", "value", "LEDConfig", "LEDOnTime", "LEDOffTime", "LEDRepetition"}) {
            if (VnxTypeRef value
                = VnxDeviceCommandGetArgument(command, VnxConstStringCreateWithCString(key)))
                e.arguments.insert(QString::fromLatin1(key), text(value));
        }
        e.code = VnxDeviceCommandResponseGetCode(response);
        VnxMeasurementSetRef set = VnxDeviceCommandResponseCopyMeasurementSet(response);
        e.reading = set != nullptr;
        if (set)
            VnxRelease(set);
        e.receipt = static_cast<VnxReceiptRef>(VnxRetain(VnxDeviceCommandGetReceipt(command)));
        self->_receipts.append(e.receipt);
        VnxRelease(command);
        self->exchanges.append(e);
    }

    QList<VnxReceiptRef> _receipts;
};
