#!/usr/bin/perl
# texts.pl FIELDS TABLE [OUT]: the one reader of the tests' tables
# (run_text.txt, bill_cases.txt). Writes every field of every row, in
# order, each ended by a zero byte, to OUT or standard output.
#
# A row is a line of FIELDS fields between bars; a bar at its end is
# allowed, so that blanks before it show. Empty lines and lines starting
# with # are skipped. In a field, \n is a line feed, \r a carriage return,
# \t a tab, \\ a backslash and \xHH the byte of two hexadecimal digits,
# and {COUNT*C} is COUNT times C, where C is one character or one of those
# escapes. Any other backslash is an error,
# and so is a row with another number of fields: the table is then not
# read at all.
use strict;
use warnings;

my %escapes = (n => "\n", r => "\r", t => "\t", '\\' => '\\');

sub character {
  my ($written, $where) = @_;
  return $written if length($written) == 1;
  my $escape = substr($written, 1);
  return chr(hex($1)) if $escape =~ /^x([0-9A-Fa-f]{2})$/;
  die "$where: unknown escape \\$escape\n" unless exists $escapes{$escape};
  return $escapes{$escape};
}

sub unescaped {
  my ($field, $where) = @_;
  my $text = '';
  while ($field ne '') {
    if ($field =~ s/^\{(\d+)\*(\\x[0-9A-Fa-f]{2}|\\.|[^\\])\}//) {
      $text .= character($2, $where) x $1;
    } elsif ($field =~ s/^(\\x[0-9A-Fa-f]{2}|\\.?)//) {
      die "$where: a backslash at the end of a field\n" if length($1) == 1;
      $text .= character($1, $where);
    } else {
      $field =~ s/^([^\\{]+|\{)//;
      $text .= $1;
    }
  }
  return $text;
}

die "usage: texts.pl FIELDS TABLE [OUT]\n" unless @ARGV == 2 || @ARGV == 3;
my ($count, $table, $out) = @ARGV;
open(my $in, '<', $table) or die "cannot read $table: $!\n";
my $written = '';
while (my $line = <$in>) {
  chomp $line;
  next if $line eq '' || $line =~ /^#/;
  my $where = "$table:$.";
  my @fields = split /\|/, $line, -1;
  pop @fields if @fields == $count + 1 && $fields[-1] eq '';
  die "$where: " . scalar(@fields) . " fields, not $count\n" unless @fields == $count;
  $written .= unescaped($_, $where) . "\0" for @fields;
}
die "$table: no rows\n" if $written eq '';
if (defined $out) {
  open(my $file, '>', $out) or die "cannot write $out: $!\n";
  print $file $written;
  close($file) or die "cannot write $out: $!\n";
} else {
  print $written;
}
