package com.tovarek.halvessa.common;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

class To64FromBitsTest {
  @Test
  void everyLengthEqualsTranslatedStandardBase64() {
    for (int length = 1; length <= 1023; length++) {
      byte[] bits = new byte[length];
      for (int i = 0; i < length; i++) {
        // Every non-zero byte value: a zero byte would end the text.
        bits[i] = (byte) (1 + (i * 97 + length) % 255);
      }
      byte[] before = bits.clone();
      assertArrayEquals(ScrambledBase64.encode(bits), LoginControl.to64frombits(bits), "length " + length);
      assertArrayEquals(before, bits, "the argument is unchanged");
    }
  }

  @Test
  void textEndsAtTheFirstZeroByte() {
    byte[] bits = {'a', 'b', 0, 'c'};
    assertArrayEquals(ScrambledBase64.encode(new byte[] {'a', 'b'}), LoginControl.to64frombits(bits));
  }

  @Test
  void emptyTextsAndOversizedArraysGiveNull() {
    assertNull(LoginControl.to64frombits(new byte[0]));
    assertNull(LoginControl.to64frombits(new byte[] {0, 'a'}));
    assertNull(LoginControl.to64frombits(null));
    byte[] oversized = new byte[1024];
    Arrays.fill(oversized, (byte) 'x');
    assertNull(LoginControl.to64frombits(oversized));
  }

  @Test
  void sevenHundredSixtyFiveBytesGiveOneThousandTwentyCharacters() {
    byte[] bits = new byte[765];
    Arrays.fill(bits, (byte) 0x80);
    assertEquals(1020, LoginControl.to64frombits(bits).length);
  }
}
