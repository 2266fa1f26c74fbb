#pragma once

// The value-entry overlay's side of one of its rows: the row has set its parameter.
class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;

    virtual void onConfirm() = 0;
};
