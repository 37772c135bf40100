#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <utility>
#include <vector>

// One element start as a markup reader saw it, from well-formed XML or from the tolerant reader.
class MarkupElement {
public:
    using Attributes = std::vector<std::pair<QString, QString>>;

    MarkupElement(QStringView name, const QXmlStreamAttributes& attributes)
        : name(name)
        , xml_(&attributes) {}
    MarkupElement(QStringView name, const Attributes& attributes)
        : name(name)
        , tolerant_(&attributes) {}

    // The element's name without a namespace prefix.
    QStringView name;
    // An attribute's value by its name as written ("type", "epub:type"); empty when absent.
    QString attribute(QStringView qualifiedName) const;
    bool hasAttribute(QStringView qualifiedName) const;

private:
    const QXmlStreamAttributes* xml_ = nullptr;
    const Attributes* tolerant_ = nullptr;
};

// What a markup reader reports, in document order. Text comes with its entities decoded.
class MarkupSink {
public:
    virtual ~MarkupSink() = default;
    virtual void startElement(const MarkupElement& element) = 0;
    virtual void endElement(QStringView name) = 0;
    virtual void characters(QStringView text) = 0;
};
