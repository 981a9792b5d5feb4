#pragma once

#include <QHash>
#include <QString>
#include <QXmlStreamReader>

namespace tindral {

// The methods of one interface in a D-Bus introspection document: their argument
// signatures in and out and whether the caller expects no reply. Header-only, so that a
// separate program (the helper service) can read the same document without our libraries.
struct DBusMethodDescription {
    QString in;    // the "in" arguments' types, concatenated
    QString out;   // the "out" arguments' types, concatenated
    bool noReply = false;
};

struct DBusInterfaceDescription {
    QString name;
    QHash<QString, DBusMethodDescription> methods;
    // The <interface> element as written, for introspection answers.
    QString xml;

    bool isValid() const { return !name.isEmpty() && !methods.isEmpty(); }

    static DBusInterfaceDescription parse(const QString& document)
    {
        DBusInterfaceDescription d;
        QXmlStreamReader xml(document);
        QString method;
        qint64 interfaceStart = -1;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                const auto name = xml.name();
                const QXmlStreamAttributes a = xml.attributes();
                if (name == QLatin1String("interface") && d.name.isEmpty()) {
                    d.name = a.value(QLatin1String("name")).toString();
                    interfaceStart = document.indexOf(QLatin1String("<interface"));
                } else if (name == QLatin1String("method")) {
                    method = a.value(QLatin1String("name")).toString();
                    d.methods.insert(method, {});
                } else if (name == QLatin1String("arg") && !method.isEmpty()) {
                    const QString type = a.value(QLatin1String("type")).toString();
                    DBusMethodDescription& m = d.methods[method];
                    (a.value(QLatin1String("direction")) == QLatin1String("out") ? m.out : m.in) += type;
                } else if (name == QLatin1String("annotation") && !method.isEmpty()
                           && a.value(QLatin1String("name")) == QLatin1String("org.freedesktop.DBus.Method.NoReply")) {
                    d.methods[method].noReply = a.value(QLatin1String("value")) == QLatin1String("true");
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (xml.name() == QLatin1String("method"))
                    method.clear();
            }
        }
        if (xml.hasError())
            return {};
        const qint64 end = document.indexOf(QLatin1String("</interface>"));
        if (interfaceStart >= 0 && end > interfaceStart)
            d.xml = document.mid(interfaceStart, end + 12 - interfaceStart);
        return d;
    }
};

} // namespace tindral
