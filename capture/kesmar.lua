-- The dissector's code. The tables above it (wire, commands, causes) are
-- printed from the driver's when the programs are built.
--
-- A record holds one chunk as it came off the line, so a frame may start in
-- one record and end in a later one, and one record may hold several frames.
-- The first pass joins each direction's bytes into units (a frame, a reply,
-- ACK, NAK, or bytes that make none) and shows each unit in the record that
-- completes it. A reply is complete at its command's length; one that stops
-- short ends when the host answers it, as the driver judges it then.

local kesmar = Proto("kesmar", "Tovrin Kesmar dispenser protocol")

local direction_names = {[wire.host_to_device] = "host to device", [wire.device_to_host] = "device to host"}

local fields = {
  direction = ProtoField.uint8("kesmar.direction", "Direction", base.DEC, direction_names),
  unit = ProtoField.string("kesmar.unit", "Unit"),
  command = ProtoField.string("kesmar.command", "Command"),
  command_byte = ProtoField.uint8("kesmar.command_byte", "Command byte", base.HEX),
  count_upper = ProtoField.int32("kesmar.count_upper", "Upper count"),
  count_lower = ProtoField.int32("kesmar.count_lower", "Lower count"),
  bcc = ProtoField.uint8("kesmar.bcc", "Block check", base.HEX),
  bcc_ok = ProtoField.bool("kesmar.bcc_ok", "Block check holds"),
  cause = ProtoField.uint8("kesmar.cause", "Error cause", base.HEX),
  cause_code = ProtoField.uint16("kesmar.cause_code", "Error cause line code"),
  cause_text = ProtoField.string("kesmar.cause_text", "Error cause line"),
  continued = ProtoField.uint32("kesmar.continued", "Bytes continued in a later record"),
}
-- One field for each reply figure the command table names.
local figure_fields = {}
for _, row in pairs(commands) do
  for _, figure in ipairs(row.fields) do
    local name = "kesmar." .. figure.name
    figure_fields[figure.name] = figure_fields[figure.name]
      or (figure.encoding == "count" and ProtoField.int32(name, figure.name)
        or ProtoField.uint8(name, figure.name, base.HEX))
  end
end
local all_fields = {}
for _, field in pairs(fields) do
  table.insert(all_fields, field)
end
for _, field in pairs(figure_fields) do
  table.insert(all_fields, field)
end
kesmar.fields = all_fields

local bxor = bit32 and bit32.bxor or bit.bxor

-- Bytes are Lua arrays of numbers, index 1 first.
local function block_check_holds(bytes)
  local check = 0
  for i = 1, #bytes - 1 do
    check = bxor(check, bytes[i])
  end
  return check == bytes[#bytes]
end

local function count_at(bytes, at)
  local value = 0
  for i = 1, wire.count_digits do
    value = value * 10 + bytes[at + i] - string.byte("0")
  end
  return value
end

local function starts_command_lead(bytes)
  for i = 1, math.min(#bytes, #wire.command_lead) do
    if bytes[i] ~= wire.command_lead[i] then
      return false
    end
  end
  return true
end

local function could_start_unit(byte, direction)
  return byte == wire.ack or byte == wire.nak or (direction == wire.host_to_device and byte == wire.command_lead[1])
end

-- The length of the unit at the start of bytes, nil while it is incomplete,
-- and its kind.
local function unit_length(bytes, direction)
  if bytes[1] == wire.ack or bytes[1] == wire.nak then
    return 1, "control"
  end
  if direction == wire.device_to_host then
    local row = commands[bytes[#wire.command_lead + 1]]
    if row and #bytes >= row.reply_length then
      return row.reply_length, "reply"
    end
    return nil, "reply"
  end
  if not starts_command_lead(bytes) then
    local length = 1
    while length < #bytes and not could_start_unit(bytes[length + 1], direction) do
      length = length + 1
    end
    return length, "bytes"
  end
  local row = commands[bytes[#wire.command_lead + 1]]
  if row then
    local length = wire.frame_overhead + #row.counts * wire.count_digits
    if #bytes >= length then
      return length, "frame"
    end
    return nil, "frame"
  end
  -- A command byte the table does not know: the frame ends after its ETX.
  for i = #wire.command_lead + 2, #bytes - 1 do
    if bytes[i] == wire.etx then
      return i + 1, "frame"
    end
  end
  return nil, "frame"
end

local state

function kesmar.init()
  state = {pending = {[wire.host_to_device] = {}, [wire.device_to_host] = {}}, units = {}, continued = {}}
end

local function add_unit(number, direction, kind, bytes)
  state.units[number] = state.units[number] or {}
  table.insert(state.units[number], {direction = direction, kind = kind, bytes = bytes})
end

local function take(number, direction, bytes)
  local other = direction == wire.host_to_device and wire.device_to_host or wire.host_to_device
  -- The host answers only once the device's reply is over, however short.
  if direction == wire.host_to_device and #state.pending[other] > 0 then
    add_unit(number, other, "reply", state.pending[other])
    state.pending[other] = {}
  end
  local pending = state.pending[direction]
  for _, byte in ipairs(bytes) do
    table.insert(pending, byte)
  end
  while #pending > 0 do
    local length, kind = unit_length(pending, direction)
    if not length then
      break
    end
    add_unit(number, direction, kind, {table.unpack(pending, 1, length)})
    pending = {table.unpack(pending, length + 1)}
  end
  state.pending[direction] = pending
  state.continued[number] = #pending
end

local function unit_tvb(bytes, name)
  local array = ByteArray.new()
  array:set_size(#bytes)
  for i, byte in ipairs(bytes) do
    array:set_index(i - 1, byte)
  end
  return array:tvb(name)
end

local function show_check(tree, data, bytes)
  tree:add(fields.bcc, data(#bytes - 1, 1))
  tree:add(fields.bcc_ok, block_check_holds(bytes))
end

local function show_frame(tree, data, bytes)
  local command_at = #wire.command_lead
  local row = commands[bytes[command_at + 1]]
  tree:add(fields.command_byte, data(command_at, 1))
  if row then
    tree:add(fields.command, row.caption)
    for _, count in ipairs(row.counts) do
      local at = command_at + 1 + count.at
      tree:add(fields["count_" .. count.name], data(at, wire.count_digits), count_at(bytes, at))
    end
  end
  show_check(tree, data, bytes)
  return (row and row.caption or "unknown command") .. " frame"
end

local function show_reply(tree, data, bytes)
  local payload_at = #wire.command_lead
  local payload_length = #bytes - wire.reply_overhead
  local row = payload_length > 0 and commands[bytes[payload_at + 1]]
  local summary = (row and row.caption or "unknown") .. " reply"
  if row then
    tree:add(fields.command, row.caption)
    for _, figure in ipairs(row.fields) do
      local width = figure.encoding == "count" and wire.count_digits or 1
      if figure.at + width <= payload_length then
        local at = payload_at + figure.at
        if figure.encoding == "count" then
          tree:add(figure_fields[figure.name], data(at, width), count_at(bytes, at))
        else
          tree:add(figure_fields[figure.name], data(at, width))
        end
      end
    end
    if row.cause_at < payload_length then
      local cause = bytes[payload_at + row.cause_at + 1]
      tree:add(fields.cause, data(payload_at + row.cause_at, 1))
      if causes[cause] then
        tree:add(fields.cause_code, causes[cause].code)
        tree:add(fields.cause_text, causes[cause].text)
        summary = summary .. ", " .. causes[cause].text
      end
    end
  end
  if #bytes < (row and row.reply_length or 0) then
    summary = summary .. " (short)"
  end
  show_check(tree, data, bytes)
  return summary
end

local function show_unit(root, unit)
  local data = unit_tvb(unit.bytes, "Kesmar " .. unit.kind)
  local tree = root:add(kesmar, data(), "Kesmar " .. unit.kind)
  if unit.kind == "control" then
    local name = unit.bytes[1] == wire.ack and "ACK" or "NAK"
    tree:add(fields.unit, name)
    return name
  end
  tree:add(fields.unit, unit.kind)
  if unit.kind == "frame" then
    return show_frame(tree, data, unit.bytes)
  elseif unit.kind == "reply" then
    return show_reply(tree, data, unit.bytes)
  end
  return #unit.bytes .. " bytes that make no frame"
end

function kesmar.dissector(tvb, pinfo, tree)
  pinfo.cols.protocol = "KESMAR"
  local direction = tvb(0, wire.direction_bytes):uint()
  if not pinfo.visited then
    local bytes = {}
    for i = wire.direction_bytes, tvb:len() - 1 do
      table.insert(bytes, tvb(i, 1):uint())
    end
    take(pinfo.number, direction, bytes)
  end
  local root = tree:add(kesmar, tvb(), "Tovrin Kesmar")
  root:add(fields.direction, tvb(0, wire.direction_bytes))
  local summaries = {}
  for _, unit in ipairs(state.units[pinfo.number] or {}) do
    local prefix = unit.direction == direction and "" or (direction_names[unit.direction] .. ": ")
    table.insert(summaries, prefix .. show_unit(root, unit))
  end
  if (state.continued[pinfo.number] or 0) > 0 then
    root:add(fields.continued, state.continued[pinfo.number])
    table.insert(summaries, "continued")
  end
  pinfo.cols.info = direction_names[direction] .. ": " .. table.concat(summaries, "; ")
end

DissectorTable.get("wtap_encap"):add(wtap_encaps[wire.encapsulation], kesmar)
