// SPDX-License-Identifier: Apache-2.0
#include "ExternalInterfaceXml.h"

#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace player {

namespace {

// Arrays and objects nested deeper than this are refused: the reader recurses once per
// level, and a lesson's arguments are a few levels deep.
constexpr int kMaxNesting = 256;

// Declared ahead because the two readers call each other: readValue hands an array or object to
// readProperties, which reads each item with readValue.
bool readValue(QXmlStreamReader &xml, QJsonValue *value, int depth);

// At a start element <array> or <object>: reads its <property id="..."> children.
bool readProperties(QXmlStreamReader &xml, bool isArray, QJsonValue *value, int depth)
{
    // Arguments start at depth 0 and readValue adds one per container, so 256 nested levels pass
    // and the 257th is refused.
    if (depth > kMaxNesting)
        return false;
    QJsonArray array;
    QJsonObject object;
    // The loop ends at the container's end element but also on a parse error, hence the hasError
    // test after it.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("property"))
            return false;
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        // A property without a value element fails the whole request.
        if (!xml.readNextStartElement())
            return false;
        QJsonValue item;
        if (!readValue(xml, &item, depth))
            return false;
        // Array items are kept in the order they come, whatever their ids say; in an object a
        // repeated id replaces the earlier value.
        if (isArray)
            array.append(item);
        else
            object.insert(id, item);
        xml.skipCurrentElement(); // </property>
    }
    *value = isArray ? QJsonValue(array) : QJsonValue(object);
    return !xml.hasError();
}

// At a start element naming a value: reads it and leaves the reader at its end element.
bool readValue(QXmlStreamReader &xml, QJsonValue *value, int depth)
{
    // The name is a view into the reader's own text, so each branch compares it before reading on.
    const auto name = xml.name();
    if (name == QLatin1String("string")) {
        *value = xml.readElementText();
    } else if (name == QLatin1String("number")) {
        bool ok = false;
        const double number = xml.readElementText().trimmed().toDouble(&ok);
        // Empty or non-numeric text such as "abc" fails the request; blanks around the digits are
        // trimmed beforehand.
        if (!ok)
            return false;
        *value = number;
    } else if (name == QLatin1String("true") || name == QLatin1String("false")) {
        *value = name == QLatin1String("true");
        xml.skipCurrentElement();
    } else if (name == QLatin1String("null") || name == QLatin1String("undefined")) {
        *value = QJsonValue(QJsonValue::Null);
        // Undefined is read as null because JSON containers cannot hold it: a QJsonArray would
        // store null and a QJsonObject would drop the key.
        xml.skipCurrentElement();
    } else if (name == QLatin1String("array") || name == QLatin1String("object")) {
        return readProperties(xml, name == QLatin1String("array"), value, depth + 1);
    } else {
        return false;
    }
    // A child element inside a string makes readElementText raise a reader error, which is caught
    // here.
    return !xml.hasError();
}

void writeValue(QXmlStreamWriter &xml, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers without a fraction, as Flash writes them.
        const bool whole = std::floor(number) == number && std::fabs(number) < 1e15;
        // Below 1e15 a whole double fits qint64 exactly, so 3.0 gives "3". Other numbers get up to
        // 17 significant digits, enough to read the same double back: 0.1 is written as
        // 0.10000000000000001.
        xml.writeTextElement(QStringLiteral("number"),
                             whole ? QString::number(static_cast<qint64>(number))
                                   : QString::number(number, 'g', 17));
        break;
    }
    case QJsonValue::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QJsonValue::Array: {
        xml.writeStartElement(QStringLiteral("array"));
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            xml.writeStartElement(QStringLiteral("property"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(i));
            writeValue(xml, array.at(i));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        break;
    }
    case QJsonValue::Object: {
        xml.writeStartElement(QStringLiteral("object"));
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            xml.writeStartElement(QStringLiteral("property"));
            xml.writeAttribute(QStringLiteral("id"), it.key());
            writeValue(xml, it.value());
            xml.writeEndElement();
        }
        xml.writeEndElement();
        break;
    }
    case QJsonValue::Null:
        xml.writeEmptyElement(QStringLiteral("null"));
        break;
    // Comes from the top of a reply, since the items of a QJsonArray or QJsonObject are never
    // undefined.
    case QJsonValue::Undefined:
        xml.writeEmptyElement(QStringLiteral("undefined"));
        break;
    }
}

} // namespace

// Fills call only once the entire text has parsed, so a false return leaves it as it was.
bool parseExternalInterfaceCall(const QString &request, ExternalInterfaceCall *call)
{
    QXmlStreamReader xml(request);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("invoke"))
        return false;
    ExternalInterfaceCall parsed;
    parsed.name = xml.attributes().value(QLatin1String("name")).toString();
    if (parsed.name.isEmpty())
        return false;
    // Several arguments elements add to one list; other children are skipped with all they
    // contain.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("arguments")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            QJsonValue value;
            if (!readValue(xml, &value, 0))
                return false;
            parsed.arguments.append(value);
        }
    }
    // Nothing may follow the request.
    while (!xml.atEnd())
        xml.readNext();
    // The loops above stop on an error just as on an end tag; this test tells malformed or cut-off
    // text from a complete request.
    if (xml.hasError())
        return false;
    *call = parsed;
    return true;
}

QString externalInterfaceReply(const QJsonValue &value, bool undefined)
{
    QString reply;
    QXmlStreamWriter xml(&reply);
    // The flag overrides the value; a value that is itself undefined gives the same reply without
    // it.
    writeValue(xml, undefined ? QJsonValue(QJsonValue::Undefined) : value);
    xml.writeCharacters(QString()); // closes a pending empty element such as <true/>
    return reply;
}

QString externalInterfaceRequest(const ExternalInterfaceCall &call)
{
    QString request;
    QXmlStreamWriter xml(&request);
    xml.writeStartElement(QStringLiteral("invoke"));
    xml.writeAttribute(QStringLiteral("name"), call.name);
    // Part of the request's form; parseExternalInterfaceCall does not look at it.
    xml.writeAttribute(QStringLiteral("returntype"), QStringLiteral("xml"));
    xml.writeStartElement(QStringLiteral("arguments"));
    for (const QJsonValue &argument : call.arguments)
        writeValue(xml, argument);
    // Closing the arguments element also completes a last argument written as an empty element, so
    // the extra write that ends a reply is not needed here.
    xml.writeEndElement();
    xml.writeEndElement();
    return request;
}

} // namespace player
