// Transaction log of the virtual chassis: one record per bus transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::sim
{

// Shape of a transaction as the i2c-dev interface names it: the SMBus
// transactions of the I2C_SMBUS request and the plain read()/write() transfers.
enum class Kind {
    quick,
    byte_read,
    byte_write,
    byte_data_read,
    byte_data_write,
    word_data_read,
    word_data_write,
    block_read,
    block_write,
    i2c_block_read,
    i2c_block_write,
    read,
    write,
};

// "quick", "byte-read", "byte-write", "byte-data-read", "byte-data-write",
// "word-data-read", "word-data-write", "block-read", "block-write",
// "i2c-block-read", "i2c-block-write", "read", "write".
const char *to_string(Kind kind);

// The kinds that move bytes to the device (their `data` is what was written).
bool is_write(Kind kind);

// One transaction as it reached the bus.
//  - reg: the command byte (SMBus register), -1 for quick, byte and plain transfers.
//  - data: the bytes moved: written bytes for writes (after the command byte,
//    without a count byte), received bytes for reads (only on success). A plain
//    write logs all bytes written, a plain read the bytes delivered.
//  - result: 0 on success or -errno as the i2c-dev driver returns it.
//  - wire time of the transaction on a bus clocked at 100 kHz and 400 kHz,
//    from its SMBus shape: start, address byte and acknowledge, every data
//    byte with its acknowledge, repeated start and address for the read phase,
//    packet-error-check byte when on, stop. A transaction that fails at the
//    address phase costs start, address and stop.
struct Transaction {
    unsigned seq = 0; // from 1, in the order the bus saw them
    int bus = 0;
    uint16_t address = 0;
    Kind kind = Kind::quick;
    int reg = -1;
    std::vector<uint8_t> data;
    int result = 0;
    bool pec = false; // packet error checking was on
    // The process that made the request: the relay's and the in-process
    // transport's clients are known, umockdev's are not (0).
    int pid = 0;
    double wire_us_100k = 0;
    double wire_us_400k = 0;
};

// Counters over the whole log (also kept when the log itself is cleared).
struct Counters {
    unsigned long transactions = 0;
    unsigned long failed = 0;
    double wire_us_100k = 0;
    double wire_us_400k = 0;
};

// Bits on the wire of a transaction of this kind that moves `bytes` data bytes
// (count byte of block transactions not included), and the time they take at
// `hz`. Used to fill the Transaction wire times.
unsigned wire_bits(Kind kind, std::size_t bytes, bool pec, bool address_acked);
double wire_us(unsigned bits, double hz);

// One JSON object on one line, as chassis-sim writes its transactions file:
// {"seq":1,"bus":2,"address":"0x50","kind":"write","register":null,"data":"00 00
// 55 aa","length":4,"result":0,"pid":4242} (address and register in hex, as
// i2c-tools writes them; "pid" null when it is not known)
std::string to_json_line(const Transaction &t);

// "00 00 55 aa"
std::string hex_bytes(const std::vector<uint8_t> &bytes);

} // namespace vexa::sim
