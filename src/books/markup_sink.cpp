#include "books/markup_sink.h"

QString MarkupElement::attribute(QStringView qualifiedName) const {
    if (xml_) {
        for (const QXmlStreamAttribute& attribute : *xml_)
            if (attribute.qualifiedName() == qualifiedName)
                return attribute.value().toString();
        return {};
    }
    for (const auto& [attributeName, value] : *tolerant_)
        if (attributeName == qualifiedName)
            return value;
    return {};
}

bool MarkupElement::hasAttribute(QStringView qualifiedName) const {
    if (xml_) {
        for (const QXmlStreamAttribute& attribute : *xml_)
            if (attribute.qualifiedName() == qualifiedName)
                return true;
        return false;
    }
    for (const auto& attribute : *tolerant_)
        if (attribute.first == qualifiedName)
            return true;
    return false;
}
